#pragma once

#include "app/Prompts.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

// A picture, a word-wrapped text and a row of buttons, described by a prompt request: exec() gives
// the index of the button that closed it (the cancel button's when the window is closed).
// "Learn More", and any button the request links to a page, opens it and leaves the window open.
class TInfoDialog : public QDialog
{
    Q_OBJECT
public:
    // ASiteUrl: the vendor's site, which the Learn More article's address is on.
    TInfoDialog(QWidget* owner, const TPromptRequest& request, const QString& ASiteUrl = QString());

    QPushButton* button(const QString& name) const;
    int exec() override;

private:
    QList<QPushButton*> m_buttons;
    QString m_learnMore;
    int m_cancel = -1;
    int m_chosen = -1;

    QLabel* InfoImage = nullptr;
    QLabel* InfoLabel = nullptr;
};
