#pragma once

#include "records/Session.h"
#include "vendor/UnhandledError.h"

#include <QDialog>
#include <QLabel>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// A one-line label that cuts its text with an ellipsis when the line is too short; text() keeps
// the full text.
class TElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Where an unhandled answer came from, its status and its body; for HMRC failures with a vendor
// account, a second tab sends the same facts as an error report.
class TUnhandledErrorDialog : public QDialog
{
    Q_OBJECT
public:
    TUnhandledErrorDialog(TSession& ASession, int AStatusCode, const QString& AStatusText,
                          const QString& AContent, bool IsWWWQuillonError, const QString& ACalledFrom,
                          QWidget* centreOn = nullptr);

    bool reportTabVisible() const;

private:
    TSession& m_session;
    void ErrorPageControlChange(int index);
    void ButtonSendReportClick();

    QLabel* InfoImage = nullptr;
    QPushButton* ButtonOk = nullptr;
    QTabWidget* ErrorPageControl = nullptr;
    QWidget* ErrorTabSheet = nullptr;
    QPlainTextEdit* ErrorMemo = nullptr;
    QWidget* ReportTabSheet = nullptr;
    QLabel* InfoLabel1 = nullptr;
    TElidedLabel* Email = nullptr;
    TElidedLabel* ErrorOrigin = nullptr;
    QLabel* HTTPStatusCode = nullptr;
    TElidedLabel* HTTPStatusText = nullptr;
    TElidedLabel* ErrorContent = nullptr;
    QLabel* Version = nullptr;
    QLabel* WindowsEdition = nullptr;
    QLabel* WindowsBuild = nullptr;
    QLabel* InfoLabel2 = nullptr;
    QLineEdit* AdditionalInfo = nullptr;
    QPushButton* ButtonSendReport = nullptr;
};

// Shows the window for a prompt request of kind "unhandledError"; gives 0 when it closes.
int ShowUnhandledErrorDialog(TSession& ASession, const TPromptRequest& request, QWidget* owner);
