// The Windows subset the module uses, declared for the Linux stand-in.
// Texts are UTF-16 as on Windows; paths stay in Windows form.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __i386__
// On 32-bit x86 the two conventions differ in who pops the arguments: the callee for stdcall, the
// caller for cdecl. A pointer type must carry the same one as its function, or the stack pointer
// ends up wrong after the call.
#define WINAPI __attribute__((stdcall))
#define __cdecl __attribute__((cdecl))
#else
#define WINAPI
#define __cdecl
#endif

// The u prefix makes a char16_t literal, matching WCHAR; an L literal would have 32-bit characters
// on Linux.
#define TEXT(quote) u##quote

typedef int BOOL;
typedef int INT;
typedef unsigned int UINT;
// Fixed at 32 bits, because long is 64 bits wide on 64-bit Linux.
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef DWORD* LPDWORD;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef BYTE* LPBYTE;
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BOOL* LPBOOL;
typedef void* LPVOID;
typedef size_t SIZE_T;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef void* HANDLE;
typedef HANDLE HGLOBAL;
// Pointers to distinct incomplete structs, so the compiler refuses one kind of handle where
// another is expected.
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HWND__* HWND;
typedef struct HKEY__* HKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;
// Declares no parameters; cast it to the entry's real type before calling with arguments.
typedef INT_PTR (WINAPI* FARPROC)();
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

#define TRUE 1
#define FALSE 0
// Counts the terminator, so a buffer of this size holds a path of 259 characters.
#define MAX_PATH 260

// Evaluates its argument up to twice, so pass nothing with a side effect.
#define IS_HIGH_SURROGATE(wch) ((wch) >= 0xD800 && (wch) <= 0xDBFF)

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

#define GMEM_FIXED 0x0000
#define GMEM_ZEROINIT 0x0040
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Has all 32 bits set, so compare with it before testing an attribute: a failed call would
// otherwise look like a directory.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020

// A reserved handle value, not an address to follow; uintptr_t brings it to pointer width before
// the cast.
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002)
#define KEY_QUERY_VALUE 0x0001
// Cannot be combined with the LOAD_LIBRARY_SEARCH flags below; the two ways of searching need
// separate calls.
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L

#define CP_UTF8 65001

extern "C" {

// Memory and strings
HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL WINAPI GlobalFree(HGLOBAL memory);
int WINAPI lstrlenW(LPCWSTR text);
LPWSTR WINAPI lstrcpyW(LPWSTR destination, LPCWSTR source);
// maxLength counts the terminator, so at most maxLength - 1 characters are copied.
LPWSTR WINAPI lstrcpynW(LPWSTR destination, LPCWSTR source, int maxLength);
int __cdecl wsprintfW(LPWSTR buffer, LPCWSTR format, ...);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR bytes, int size,
                               LPCSTR defaultChar, LPBOOL usedDefault);

// Debugger output
void WINAPI OutputDebugStringW(LPCWSTR text);

// Files and folders
DWORD WINAPI GetFileAttributesW(LPCWSTR path);
BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
// A null module means the process's executable. A path that does not fit is cut, and the result
// then equals size.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR path, DWORD size);
BOOL WINAPI PathRemoveFileSpecW(LPWSTR path);
// Extends path in place, so its buffer needs room for MAX_PATH characters.
BOOL WINAPI PathAppendW(LPWSTR path, LPCWSTR more);

// Environment
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

// Profile files
UINT WINAPI GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR file);
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);

// Registry
LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
// size is in bytes both ways: the buffer's room going in, the value's size coming out. Stored text
// may lack a terminator.
LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS WINAPI RegCloseKey(HKEY key);

// Library loading
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
// The name is narrow text even in a Unicode program.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);

// Errors: library loading sets one, and so does any call made to fail
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// Clock
void WINAPI GetLocalTime(LPSYSTEMTIME time);

}
