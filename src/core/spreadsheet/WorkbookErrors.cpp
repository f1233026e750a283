#include "spreadsheet/WorkbookErrors.h"

#include "base/Error.h"

void RaiseWorkbookMissing(const QString& fileName)
{
    throw EQuillonError(QStringLiteral("The file \"%1\" cannot be found.").arg(fileName));
}

void RaiseWorkbookUnopenable(const QString& fileName, const QString& reason)
{
    throw EQuillonError(QStringLiteral("The file \"%1\" cannot be opened: %2.").arg(fileName, reason));
}

void RaiseNotAWorkbook(const QString& fileName)
{
    throw EQuillonError(
        QStringLiteral("The file \"%1\" is not an Excel workbook (.xlsx, .xlsm or .xls).").arg(fileName));
}

void RaiseWorkbookDamaged(const QString& fileName, const QString& detail)
{
    throw EQuillonError(
        QStringLiteral("The workbook \"%1\" is damaged and cannot be read (%2).").arg(fileName, detail));
}

void RaiseWorkbookEncrypted(const QString& fileName)
{
    throw EQuillonError(QStringLiteral("The workbook \"%1\" is protected by a password and cannot be read.\r"
                                       "Remove the password in the spreadsheet program, save the workbook "
                                       "and try again.")
                            .arg(fileName));
}

void RaiseWorkbookTooOld(const QString& fileName)
{
    throw EQuillonError(QStringLiteral("The workbook \"%1\" is in the Excel 5.0/95 format or older, which "
                                       "cannot be read.\rSave it in the spreadsheet program as an Excel "
                                       "Workbook (.xlsx) and try again.")
                            .arg(fileName));
}

void RaiseWorkbookTooLarge(const QString& fileName, const QString& what)
{
    throw EQuillonError(QStringLiteral("The workbook \"%1\" is too large to read (%2).").arg(fileName, what));
}
