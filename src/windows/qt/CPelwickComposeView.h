#pragma once

#include <string>
#include <vector>

#include "windows/qt/CPelwickView.h"

namespace pelwick {

// The text of a compose window: the read view's editing, plus the lines
// as the control shows them, which is what a message is sent as.
class CPelwickComposeView : public CPelwickView {
    Q_OBJECT

public:
    explicit CPelwickComposeView(QWidget* pParent = nullptr);

    // Every line as shown, wrapped lines apart, without line ends; an
    // empty text is one empty line.
    std::vector<std::string> DisplayLines() const;
};

}  // namespace pelwick
