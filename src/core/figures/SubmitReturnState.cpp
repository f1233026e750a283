#include "SubmitReturnState.h"

#include "SubmitReturnFlow.h"

TSubmitReturnState::TFileChoice TSubmitReturnState::PickedFile(const QString& AChosen) const
{
    if (AChosen.isEmpty())
        return TFileChoice::None;
    // The same file again: imported afresh, so figures changed since are picked up.
    if (AChosen.compare(m_fileName, Qt::CaseInsensitive) == 0)
        return TFileChoice::Reload;
    return DroppedFile(AChosen);
}

TSubmitReturnState::TFileChoice TSubmitReturnState::DroppedFile(const QString& AFileName) const
{
    return IsFiguresFile(AFileName) ? TFileChoice::Take : TFileChoice::Invalid;
}

void TSubmitReturnState::SetNilReturn(bool ANilReturn)
{
    m_nilReturn = ANilReturn;
    m_fileable = ANilReturn;
}

bool TSubmitReturnState::SettingsEnabled() const
{
    return !m_nilReturn && IsSpreadsheetFile(m_fileName);
}

bool TSubmitReturnState::IsWorkbook() const
{
    return IsSpreadsheetFile(m_fileName);
}

bool TSubmitReturnState::Importable() const
{
    return IsFiguresFile(m_fileName);
}

QString SubmitMessageLine(const QString& AHint)
{
    QString text = AHint.isEmpty() ? SubmitDefaultMessage() : AHint;
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}
