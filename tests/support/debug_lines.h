// The module's fixed debugger lines, byte for byte.
#pragma once

const char kInit[] = "Quarvine****************Init";
const char kMarker[] = "***XXXXXXXXXXXXXXXXX****";
const char kSuccess[] = "StatisticsUpload  *****   success";
const char kFailed[] = "StatisticsUpload  *****   failed";
const char kNotExist[] = "StatisticsUpload  *****   not exist";
