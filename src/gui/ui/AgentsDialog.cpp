#include "AgentsDialog.h"

TAgentsDialog::TAgentsDialog(QWidget* owner, const QString& AAgent) : QDialog(owner)
{
    setObjectName(QStringLiteral("AgentsDialog"));
    setWindowTitle(QStringLiteral(" Manage Agents"));
    (void)AAgent;
}
