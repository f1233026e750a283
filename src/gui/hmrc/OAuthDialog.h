#pragma once

#include <QDialog>
#include <QString>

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

    QString FAccessToken;
    QString FRefreshToken;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CodeEditChange();
    void CodePasteClick();
    void ButtonGrantAuthorityClick();

    QLabel* InfoLabel = nullptr;
    QLabel* CodeLabel = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QPushButton* CodePaste = nullptr;
    QPushButton* ButtonLearnMore = nullptr;
    QPushButton* ButtonGrantAuthority = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

// Shows the grant window modally over the main window; true with both tokens when it closed with
// OK, otherwise false with the arguments untouched.
bool GrantAuthority(QString& AAccessToken, QString& ARefreshToken);
