#include "gui/app/VisualStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void ApplyVisualStyle()
{
    QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!style)
        return;
    QApplication::setStyle(style);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xF3, 0xF1, 0xEC));
    palette.setColor(QPalette::WindowText, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF7, 0xF6, 0xF2));
    palette.setColor(QPalette::Text, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::Button, QColor(0xE8, 0xE5, 0xDE));
    palette.setColor(QPalette::ButtonText, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::Highlight, QColor(0x2E, 0x5E, 0x8C));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x1F, 0x5A, 0xA6));
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFD, 0xE8));
    palette.setColor(QPalette::ToolTipText, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::PlaceholderText, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9A, 0x9A, 0x9A));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A, 0x9A, 0x9A));
    QApplication::setPalette(palette);
}
