// The module's own declarations of the installer's contract, held at compile
// time against the ones NSIS ships for plug-ins (Debian's nsis-pluginapi):
// a field moved, a width changed or a calling convention lost fails the
// windows build here, naming what differs. Nothing of this goes into the DLL.
#define UNICODE
#define _UNICODE
#include "plugin/host.h"

// NSIS's plug-in library keeps a g_variables of its own, which this check
// never links.
#define g_variables nsis_g_variables
#include <nsis/pluginapi.h>
#undef g_variables

#include <type_traits>

namespace {

enum class Convention { kCallerCleans, kCalleeCleans };

template <typename Function>
struct ConventionOf;
template <typename Result, typename... Arguments>
struct ConventionOf<Result(__cdecl*)(Arguments...)> {
    static constexpr Convention value = Convention::kCallerCleans;
};
template <typename Result, typename... Arguments>
struct ConventionOf<Result(__stdcall*)(Arguments...)> {
    static constexpr Convention value = Convention::kCalleeCleans;
};

template <typename Function>
struct ResultOf;
template <typename Result, typename... Arguments>
struct ResultOf<Result (*)(Arguments...)> {
    typedef Result type;
};
template <typename Result, typename... Arguments>
struct ResultOf<Result(__stdcall*)(Arguments...)> {
    typedef Result type;
};

#define SAME_PLACE(ours, theirs, field, theirField)                                  \
    static_assert(offsetof(ours, field) == offsetof(theirs, theirField),              \
                  #ours "::" #field " is where NSIS keeps " #theirs "::" #theirField); \
    static_assert(sizeof(ours::field) == sizeof(theirs::theirField),                  \
                  #ours "::" #field " is as wide as " #theirs "::" #theirField)

SAME_PLACE(StackEntry, stack_t, next, next);
SAME_PLACE(StackEntry, stack_t, text, text);
static_assert(sizeof(StackEntry) == sizeof(stack_t), "StackEntry is as large as NSIS's stack_t");
static_assert(std::is_same<decltype(StackEntry::text[0]), decltype(stack_t::text[0])>::value,
              "StackEntry::text holds the characters of a Unicode installer");

SAME_PLACE(ExtraParameters, extra_parameters, execFlags, exec_flags);
SAME_PLACE(ExtraParameters, extra_parameters, executeCodeSegment, ExecuteCodeSegment);
SAME_PLACE(ExtraParameters, extra_parameters, validateFilename, validate_filename);
SAME_PLACE(ExtraParameters, extra_parameters, registerPluginCallback, RegisterPluginCallback);
static_assert(sizeof(ExtraParameters) == sizeof(extra_parameters),
              "ExtraParameters is as large as NSIS's extra_parameters");

// The callback: the installer calls it with one message, caller-cleans.
static_assert(ConventionOf<PluginCallbackProc>::value == ConventionOf<NSISPLUGINCALLBACK>::value,
              "PluginCallbackProc cleans the stack as NSISPLUGINCALLBACK does");
static_assert(ConventionOf<decltype(&PluginCallback)>::value == Convention::kCallerCleans,
              "PluginCallback is caller-cleans, as NSISPLUGINCALLBACK");
static_assert(sizeof(ResultOf<PluginCallbackProc>::type) == sizeof(ResultOf<NSISPLUGINCALLBACK>::type),
              "PluginCallbackProc's result is as wide as NSISPLUGINCALLBACK's");
static_assert(sizeof(int) == sizeof(NSPIM), "PluginCallback's message is as wide as NSPIM");
static_assert(NSPIM_UNLOAD == 0, "the unload message PluginCallback is sent is 0");

// The registration: callee-cleans, as the installer defines it.
static_assert(ConventionOf<RegisterPluginCallbackProc>::value ==
                  ConventionOf<decltype(extra_parameters::RegisterPluginCallback)>::value,
              "RegisterPluginCallbackProc cleans the stack as extra_parameters::RegisterPluginCallback does");

// A command: caller-cleans, the five arguments NSIS passes, in its order.
typedef void(__cdecl* NsisCommand)(HWND, int, LPTSTR, stack_t**, extra_parameters*);
static_assert(ConventionOf<decltype(&Init)>::value == ConventionOf<NsisCommand>::value,
              "a command is caller-cleans");
static_assert(std::is_same<std::remove_pointer<decltype(&Init)>::type,
                           void(HWND, int, LPWSTR, StackEntry**, ExtraParameters*)>::value,
              "a command takes the window, the string size, the variables, the stack and the extra parameters");

}  // namespace
