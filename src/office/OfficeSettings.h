#pragma once
// Where the office program is and how long one call to it may take.

#include <QString>

#include <chrono>

namespace praxel::office {

struct OfficeSettings {
    // The office program (soffice or soffice.bin); empty: none is installed.
    QString program;
    // A call that takes longer ends the office and fails.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(120)};

    // Section [Office] of Praxelini.ini: Program (a path; default: soffice on the PATH or in
    // LibreOffice's program folder) and TimeLimit (seconds, default 120).
    static OfficeSettings Load();
};

inline constexpr const char* kOfficeSection = "Office";
inline constexpr const char* kOfficeProgramKey = "Program";
inline constexpr const char* kOfficeTimeLimitKey = "TimeLimit";
inline constexpr int kDefaultTimeLimitSeconds = 120;

}  // namespace praxel::office
