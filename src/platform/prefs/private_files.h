#pragma once

#include <QFileDevice>
#include <QString>

namespace orvo {

// Owner-only permissions for the program's data: files 0600, folders 0700. On Windows the data lives in the
// user's own profile folders, which are private already, and these calls only create what is missing.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `folder` with every missing parent, each folder made here readable by its owner alone (0700).
// True when the folder exists afterwards.
bool createPrivateFolder(const QString& folder);

// The program's own data folder: created as above when missing, narrowed to 0700 when it exists with
// wider permissions. True when it exists afterwards (a failed narrowing is logged only).
bool preparePrivateFolder(const QString& folder);

// Narrows an existing file to 0600 (a folder to 0700) when anyone but its owner may use it. True when it
// is the owner's alone afterwards, or does not exist.
bool keepToOwner(const QString& path);

}  // namespace orvo
