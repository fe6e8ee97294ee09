// The current user's daily record in userdata.ini, shared with the picture
// application: rolled over to today once per process, at the first report.
#pragma once

#include "common/text.h"

class UserDataStore {
public:
    UserDataStore();

    int UseTime() const { return useTime; }
    int UserId() const { return userId; }
    LPCWSTR Section() const { return section.Get(); }
    int ViewPicNums() const { return viewPicNums; }

private:
    bool RefreshUserId();
    bool CheckNewDay();
    bool UpdateDateKey(int& field, int today, LPCWSTR key);
    int ReadInt(LPCWSTR key) const;
    void WriteText(LPCWSTR key, LPCWSTR value) const;
    void ReadCounters();

    int useTime;
    int userId;
    Text section;
    int viewPicNums;
    int day;
    int month;
    int year;
};

// The process-wide store, created at the first call; none while no memory can be had.
UserDataStore* GetUserDataStore();
