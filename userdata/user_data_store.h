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

    // Gives the section name's memory back as the module is unloaded.
    void Release() { section.Clear(); }

private:
    void SetUser(int id);
    bool ConfirmUser();
    bool CheckNewDay();
    void WriteRecord(const int (&stored)[3], const int (&today)[3]) const;
    int ReadInt(LPCWSTR key) const;
    bool WriteNumber(LPCWSTR key, int value) const;
    void ReadCounters();

    int useTime;
    int userId;
    Text section;
    int viewPicNums;
};

// The process-wide store, created at the first call; none while no memory can be had.
UserDataStore* GetUserDataStore();
// Gives the store's memory and the data file's path back as the module is unloaded.
void ReleaseUserData();

// The user id the data file holds now; 0 when it holds none.
int ReadFileUserId();
