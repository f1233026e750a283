#include "gui/app/WideListComboBox.h"

#include "gui/app/FormHelpers.h"

void TWideListComboBox::showPopup()
{
    SetDropDownWidth(this, -1, 5);
    QComboBox::showPopup();
}
