#pragma once

#include "figures/ViewReturnText.h"
#include "records/Session.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class TBoxFiguresFrame;

// A filed return as HMRC holds it, with its receipt; prints, e-mails or copies it. The figures and
// the receipt are fetched once the window is on screen.
class TViewReturnDialog : public QDialog
{
    Q_OBJECT

public:
    // The period dates are "yyyy-mm-dd", as the fulfilled obligation gives them.
    TViewReturnDialog(TSession& ASession, QWidget* owner, const QString& APeriodKey, const QString& AStart,
                      const QString& AEnd);

    // What the window shows, as the outputs take it.
    TViewedReturn Viewed() const;

    // Shows the print dialog for the printer; false when it is cancelled. Tests replace it.
    std::function<bool(QPrinter&)> ChoosePrinter;

signals:
    // HMRC's answer was told in a window whose button asked to grant authority now.
    void GrantAuthorityAsked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TSession& m_session;
    void BuildControls(const QString& AStart, const QString& AEnd);
    QGroupBox* BuildReceipt();
    void FormStartup();
    // The return's figures into the boxes; true when the user asked to grant authority instead.
    bool FetchFigures();
    void ShowReceipt(const TWWW_Receipt& AReceipt);
    void ButtonPrintClick();
    void ButtonEmailClick();
    void ButtonCopyClick();
    void SetOutputsEnabled(bool enabled);

    QString FPeriodKey;

    QGroupBox* ClientGroupBox = nullptr;
    QLabel* ClientLabel = nullptr;
    QLabel* VRN = nullptr;
    QLabel* PeriodFrom = nullptr;
    QLabel* PeriodTo = nullptr;
    QGroupBox* FiguresGroupBox = nullptr;
    TBoxFiguresFrame* BoxFiguresFrame = nullptr;
    QGroupBox* ReceiptGroupBox = nullptr;
    QLabel* ReceiptIDValue = nullptr;
    QLabel* ReceiptTimestampValue = nullptr;
    QLabel* ProcessingDateValue = nullptr;
    QLabel* PaymentIndicatorValue = nullptr;
    QLabel* FormBundleNumberValue = nullptr;
    QLabel* ChargeRefNumberValue = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonEmail = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonClose = nullptr;
};
