#pragma once

#include <QComboBox>

// A combo box whose list is made as wide as its widest item each time it drops down, so that
// long names show whole (SetDropDownWidth with width -1 and extra 5).
class TWideListComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override;
};
