#pragma once

#include "spreadsheet/CellStore.h"
#include "spreadsheet/Workbook.h"
#include "support/QStringPrinting.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

// Builds workbook files in memory for the reader tests and the fuzz driver.

using TParts = std::vector<std::pair<QString, QByteArray>>;

// A zip package holding the parts in order (deflated).
QByteArray ZipPackage(const TParts& parts);
// The parts of a zip package; empty when it cannot be read.
TParts UnzipPackage(const QByteArray& package);

// An OLE2 compound file holding the streams at its root.
QByteArray OleFile(const TParts& streams);
// The root streams of a compound file; empty when it cannot be read.
TParts OleStreams(const QByteArray& file);

// A one-sheet .xlsx whose sheet part is `sheetXml` (the rows inside <sheetData> when it does not
// begin with "<?xml" or hold a worksheet element), with optional styles and shared-strings parts.
QByteArray SimpleXlsx(const QByteArray& sheetXml, const QByteArray& stylesXml = QByteArray(),
                      const QByteArray& sharedStringsXml = QByteArray());

// An .xlsx with a sheet per entry (name, sheet part as for SimpleXlsx), in order.
QByteArray XlsxWithSheets(const TParts& sheets);

// BIFF8 building blocks.
QByteArray BiffRecord(quint16 type, const QByteArray& payload);
QByteArray U16(quint16 value);
QByteArray U32(quint32 value);
// A compressed (Latin-1) XLUnicodeString: 16-bit count, flags, characters.
QByteArray BiffString(const QByteArray& latin1);
// A BIFF8 .xls with one worksheet named `sheetName` whose cell records are `sheetRecords`;
// `globalRecords` go between the BOF and the BOUNDSHEET of the globals (FORMAT, XF, SST ...),
// after 16 default XF records (so that the first XF given is number 16).
QByteArray SimpleXls(const QByteArray& globalRecords, const QByteArray& sheetRecords,
                     const QByteArray& sheetName = "Sheet1");
// An XF record with a number format id and the alignment byte (horizontal | wrap | vertical).
QByteArray BiffXf(quint16 formatId, quint8 alignment);

// Reads every sheet now, as a caller that looks at all of them would: a damaged one raises here.
std::unique_ptr<TWorkbook> LoadAllSheets(std::unique_ptr<TWorkbook> book);

// Reads a workbook held in memory with the reader its name's extension picks (".xls" the BIFF8
// reader, else the .xlsx reader), every sheet at once.
std::unique_ptr<TWorkbook> ReadBook(const QString& fileName, const QByteArray& content,
                                    const TWorkbookLimits& limits = TWorkbookLimits());
// The text of the error reading it raises; empty when it reads.
QString ReadBookError(const QString& fileName, const QByteArray& content,
                      const TWorkbookLimits& limits = TWorkbookLimits());
