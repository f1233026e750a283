#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The grant window: HMRC's authorisation page opens in the browser as it shows, and the code from
// the page's end comes back by "Paste Code" (the box takes no typing). OK means the tokens in
// FAccessToken and FRefreshToken work for the selected business.
class TMTDVAT_OAuthDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMTDVAT_OAuthDialog(QWidget* owner = nullptr);

    // Starts another grant when a failure was told in a window whose button asked for one.
    std::function<void()> GrantAgain;

    QString FAccessToken;
    QString FRefreshToken;

    QLabel* InfoLabel = nullptr;
    QLabel* CodeLabel = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QPushButton* CodePaste = nullptr;
    QPushButton* ButtonLearnMore = nullptr;
    QPushButton* ButtonGrantAuthority = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CodeEditChange();
    void CodePasteClick();
    void ButtonGrantAuthorityClick();
};

// Shows the grant window modally over the main window; true with both tokens when it closed with
// OK, otherwise false with the arguments untouched. AGrantAgain starts another grant when the user
// asks for one from inside this one (a failure of the trial request told in an authority window).
bool GrantAuthority(QString& AAccessToken, QString& ARefreshToken, std::function<void()> AGrantAgain = {});
