#pragma once

#include "hmrc/PenaltyRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// What the "Penalties and Interest" window shows, built from HMRC's answers alone: no rate, amount
// or threshold of the penalty rules is known here. The window, Copy and Print all show this.

struct TReportTable
{
    QStringList headers;
    QList<QStringList> rows;
    QList<int> rightAligned; // columns of amounts
};

struct TReportSection
{
    QString heading;
    QStringList lines; // the empty state in words when there is nothing to list
    TReportTable table;
};

struct TPenaltiesView
{
    QString business; // "Name - VAT Registration Number: 123456789"
    bool lateSubmissions = false;
    int activePoints = 0;
    int threshold = 0;
    TReportSection submission;
    TReportSection payment;
    // The financial-details reference of each payment row (empty while HMRC has posted none).
    QStringList paymentReferences;
};

// "Name - VAT Registration Number: 123456789".
QString PenaltiesBusinessLine(const QString& AName, const QString& AVrn);

TPenaltiesView BuildPenaltiesView(const TPenalties& APenalties, const QString& ABusinessLine);

// "2 of 4 points".
QString PointsText(int AActive, int AThreshold);

// The financial details of one charge reference, as a section of its own.
TReportSection BuildFinancialSection(const TFinancialDetails& ADetails, const QString& AReference);

// Plain text with CR LF line ends, tables as tab-separated lines.
QString ReportPlainText(const QString& ATitle, const QString& ASubtitle,
                        const std::vector<TReportSection>& ASections);
// The same as an HTML page for printing, every text escaped.
QString ReportHtml(const QString& ATitle, const QString& ASubtitle,
                   const std::vector<TReportSection>& ASections);
