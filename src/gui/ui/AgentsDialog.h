#pragma once

#include <QDialog>
#include <QString>

// Stand-in until the agents window arrives: the business window opens it from "Manage".
class TAgentsDialog : public QDialog
{
    Q_OBJECT
public:
    TAgentsDialog(QWidget* owner, const QString& AAgent);
};
