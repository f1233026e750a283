#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// A sizeable window with one read-only text: what another window has to show at length.
class TInformationForm : public QDialog
{
    Q_OBJECT
public:
    explicit TInformationForm(QWidget* owner = nullptr);

    void SetInformation(const QString& AText);

private:
    QPlainTextEdit* InformationMemo = nullptr;
};
