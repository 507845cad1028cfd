#pragma once

#include <QIcon>
#include <QString>
#include <array>

namespace pelwick {

// The tray pictures compiled into the program (res/pelwick.qrc, drawn by
// scripts/make-icons.py), by the numbers the tray shell is given.
class CTrayPictures {
public:
    static constexpr std::array<int, 13> kNumbers = {130, 131, 132, 133, 134, 135, 136,
                                                     137, 138, 139, 140, 147, 150};
    // The sizes the notification areas ask for: 16 and 22 on most panels,
    // 32 and 48 on scaled screens and in the SNI hosts' larger slots.
    static constexpr std::array<int, 4> kSizes = {16, 22, 32, 48};

    static bool IsPicture(int nPicture);
    static QString ResourcePath(int nPicture, int nSize);
    // A null icon for a number that is no picture.
    static QIcon Icon(int nPicture);
};

}  // namespace pelwick
