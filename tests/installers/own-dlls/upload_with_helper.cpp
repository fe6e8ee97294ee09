// An upload library that imports UploadHelper.dll, so it loads only where
// the loader finds that DLL too.
#include "statistics/upload_report.h"

extern "C" __declspec(dllimport) int WINAPI HelperResult();

extern "C" int WINAPI StatisticsUpload(UploadReport*)
{
    return HelperResult();
}
