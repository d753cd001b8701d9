#pragma once
// The office's folder under the user's cache: a profile folder that no other running
// copy of the program uses (an office started on a profile in use would hand its work to
// the office already there and end), and the font settings given to the office.

#include <QLockFile>
#include <QString>

#include <memory>

namespace praxel::office {

class OfficeHome {
public:
    // Takes the first profile folder no other running program holds. Raises OfficeError
    // (saying what the caller was doing) when the cache folder cannot be written.
    explicit OfficeHome(const QString& task);
    OfficeHome(const OfficeHome&) = delete;
    OfficeHome& operator=(const OfficeHome&) = delete;

    QString ProfileFolder() const { return profile_; }
    // A fontconfig file that takes the system's settings and maps the font names documents
    // use to the installed families the editing view draws them with (FontTable.h).
    QString FontConfigFile() const { return fontConfig_; }
    // A profile that keeps the office from starting is made anew on the next start.
    void DiscardProfile();

private:
    std::unique_ptr<QLockFile> lock_;
    QString profile_;
    QString fontConfig_;
};

// The fontconfig file's text; include is the configuration it builds on.
QString FontConfigText(const QString& include);

}  // namespace praxel::office
