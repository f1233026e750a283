#pragma once

#include "records/Session.h"
#include "ui/PenaltiesView.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;
class TPenaltyPointMarks;

// "Penalties and Interest" of the selected business: its late-submission points and charges, its
// late-payment penalties, and the financial details (interest) of the penalty chosen. Fetched once
// the window is on screen; copies and prints what it shows.
class TPenaltiesDialog : public QDialog
{
    Q_OBJECT

public:
    TPenaltiesDialog(TSession& ASession, QWidget* owner);

    // What Copy puts on the clipboard and Print prints: the window's content as text.
    QString ShownText() const;

    // Shows the print dialog for the printer; false when it is cancelled. Tests replace it.
    std::function<bool(QPrinter&)> ChoosePrinter;

signals:
    // HMRC's answer was told in a window whose button asked to grant authority now.
    void GrantAuthorityAsked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void FormStartup();
    // The penalties into the window; true when the user asked to grant authority instead.
    bool FetchPenalties();
    void ShowPenalties();
    void ShowInterest();
    void UpdateInterestButton();
    std::vector<TReportSection> Sections() const;
    void ButtonCopyClick();
    void ButtonPrintClick();

    TSession& m_session;
    QString m_vrn;
    TPenaltiesView m_view;
    bool m_fetched = false;
    std::optional<TReportSection> m_financial;

    QLabel* BusinessLabel = nullptr;
    TPenaltyPointMarks* PointMarks = nullptr;
    QLabel* PointsLabel = nullptr;
    QLabel* SubmissionLines = nullptr;
    QTableWidget* PointsTable = nullptr;
    QLabel* PaymentLines = nullptr;
    QTableWidget* PaymentsTable = nullptr;
    QPushButton* ButtonInterest = nullptr;
    QLabel* InterestLines = nullptr;
    QTableWidget* InterestTable = nullptr;
    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QPushButton* ButtonClose = nullptr;
};
