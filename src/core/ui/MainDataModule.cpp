/*
 * Builds the four data sets that the main window's grids show, and gives each one its grid
 * columns, width shares and the text for an empty answer. Each data set is created with the name
 * of the array its records come from and the fields of its ordering index. The layout functions
 * below supply the columns, and the constructor applies them once. The data sets are children of
 * the module, so they live and are destroyed with it.
 */
#include "MainDataModule.h"

TMainDataModule::TMainDataModule(QObject* parent)
    : QObject(parent),
      OpenObligationsDataSet(new TJsonDataSet(
          QStringLiteral("OpenObligationsDataSet"), QStringLiteral("obligations"),
          QStringLiteral("StartEndAscending"), {QStringLiteral("start"), QStringLiteral("end")}, this)),
      FulfilledObligationsDataSet(new TJsonDataSet(
          QStringLiteral("FulfilledObligationsDataSet"), QStringLiteral("obligations"),
          QStringLiteral("StartEndAscending"), {QStringLiteral("start"), QStringLiteral("end")}, this)),
      PaymentsDataSet(new TJsonDataSet(QStringLiteral("PaymentsDataSet"), QStringLiteral("payments"),
                                       QStringLiteral("ReceivedAscending"), {QStringLiteral("received")},
                                       this)),
      LiabilitiesDataSet(new TJsonDataSet(QStringLiteral("LiabilitiesDataSet"), QStringLiteral("liabilities"),
                                          QStringLiteral("FromToAscending"),
                                          {QStringLiteral("taxperiod.from"), QStringLiteral("taxperiod.to")},
                                          this))
{
    setObjectName(QStringLiteral("MainDataModule"));
    // The layout's shares are stored alongside its columns. Every layout gives one share fewer
    // than it has columns, and the last column takes what is left.
    const auto apply = [](TJsonDataSet* dataSet, const TGridLayout& layout, const char* nothingFound) {
        dataSet->SetColumns(layout.columns, layout.shares);
        dataSet->SetNothingFoundText(QString::fromLatin1(nothingFound));
    };
    apply(OpenObligationsDataSet, OpenObligationsGridLayout(), "No open obligations in this period.");
    apply(FulfilledObligationsDataSet, FulfilledObligationsGridLayout(),
          "No fulfilled obligations in this period.");
    apply(PaymentsDataSet, PaymentsGridLayout(), "No payments in this period.");
    apply(LiabilitiesDataSet, LiabilitiesGridLayout(), "No liabilities in this period.");
}

QList<TJsonDataSet*> TMainDataModule::DataSets() const
{
    return {OpenObligationsDataSet, FulfilledObligationsDataSet, PaymentsDataSet, LiabilitiesDataSet};
}

namespace {

TDataColumn Column(const char* field, const char* title, Qt::Alignment alignment)
{
    // The literals are ASCII, so converting them from Latin-1 gives the text unchanged.
    return {QString::fromLatin1(field), QString::fromLatin1(title), alignment};
}

} // namespace

TGridLayout OpenObligationsGridLayout()
{
    // Two shares of 33.33 leave 33.34 percent for the Due Date column.
    return {{Column("start", "Start Date", Qt::AlignHCenter), Column("end", "End Date", Qt::AlignHCenter),
             Column("due", "Due Date", Qt::AlignHCenter)},
            {33.33, 33.33}};
}

TGridLayout FulfilledObligationsGridLayout()
{
    return {{Column("start", "Start Date", Qt::AlignHCenter), Column("end", "End Date", Qt::AlignHCenter),
             Column("due", "Due Date", Qt::AlignHCenter), Column("Received", "Received", Qt::AlignHCenter)},
            {25, 25, 25}};
}

TGridLayout PaymentsGridLayout()
{
    // Amount gets 49 percent, and Received takes the remaining 51.
    return {{Column("Amount", "Amount", Qt::AlignRight), Column("Received", "Received", Qt::AlignHCenter)},
            {49}};
}

TGridLayout LiabilitiesGridLayout()
{
    // The shares add up to 90, leaving 10 percent for Due Date. The two dotted field names match
    // the index fields given to this data set in the constructor.
    return {{Column("taxperiod.from", "From Date", Qt::AlignHCenter),
             Column("taxperiod.to", "To Date", Qt::AlignHCenter),
             Column("type", "Charge Type", Qt::AlignLeft),
             Column("originalamount", "Original Amount", Qt::AlignRight),
             Column("outstandingamount", "Outstanding", Qt::AlignRight),
             Column("due", "Due Date", Qt::AlignHCenter)},
            {10, 10, 44, 13, 13}};
}
