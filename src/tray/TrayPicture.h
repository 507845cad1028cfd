#pragma once

namespace pelwick {

// The tray pictures by number.
inline constexpr int kPictureEmpty = 130;
inline constexpr int kPicturePlus = 140;  // ten messages and more
inline constexpr int kPictureError = 147;
inline constexpr int kPictureBusy = 150;
// Counts from this on show the plus picture.
inline constexpr unsigned kPictureCountLimit = 10;

// The picture for the mailbox's state: grey in error, otherwise the count.
int TrayPicture(bool bError, int nCount);

}  // namespace pelwick
