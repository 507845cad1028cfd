#pragma once

namespace pelwick {

// Said instead of closing when a settings dialog could not save: the
// dialog stays open, so the user can put the cause right and try again.
inline constexpr char kPasswordNotProtected[] =
    "The password could not be stored in protected form, so nothing was saved. "
    "Start or unlock the desktop keyring, then try again.";
inline constexpr char kSettingsNotWritten[] =
    "The settings could not be written to the profile. Check that the profile's "
    "folder is writable and not full, then try again.";

}  // namespace pelwick
