#pragma once

#include "JsonDataSet.h"

#include <QObject>

class TJsonValue;

// The four tables of fetched VAT details, which the main window's grids show and the submit and
// view windows read the current record of. Lives for the whole run.
class TMainDataModule : public QObject
{
    Q_OBJECT
public:
    explicit TMainDataModule(QObject* parent = nullptr);

    TJsonDataSet* OpenObligationsDataSet = nullptr;
    TJsonDataSet* FulfilledObligationsDataSet = nullptr;
    TJsonDataSet* PaymentsDataSet = nullptr;
    TJsonDataSet* LiabilitiesDataSet = nullptr;

    QList<TJsonDataSet*> DataSets() const;
};

// The grid columns and width shares of each table, as the main window shows them.
struct TGridLayout
{
    QList<TDataColumn> columns;
    QList<double> shares; // percent of the usable width for every column but the last
};
TGridLayout OpenObligationsGridLayout();
TGridLayout FulfilledObligationsGridLayout();
TGridLayout PaymentsGridLayout();
TGridLayout LiabilitiesGridLayout();
