#pragma once

#include <QList>
#include <QSize>

// Monitors and the main window as the window toolkit sees them. The core asks through this
// interface; the windows library installs a provider, and without one there are no monitors and no
// main window (a program without a display).

struct TScreenFacts
{
    int width = 0; // in scaled (logical) pixels
    int height = 0;
    double scalingFactor = 0; // physical pixels per logical pixel; 0 when unknown
    int colourDepth = 0;      // bits per pixel; 0 when unknown
};

class TDisplayFacts
{
public:
    virtual ~TDisplayFacts() = default;
    // The monitors, in the toolkit's order.
    virtual QList<TScreenFacts> screens() const { return {}; }
    // The main window's outer size; empty when there is none.
    virtual QSize mainWindowSize() const { return {}; }
};

// The provider in use.
TDisplayFacts& DisplayFacts();
// Installs a provider (not owned); nullptr restores the one without a display.
void SetDisplayFacts(TDisplayFacts* facts);

// The facts of a provider as they were when it was made, for work on another thread.
class TDisplaySnapshot final : public TDisplayFacts
{
public:
    explicit TDisplaySnapshot(const TDisplayFacts& AFrom)
        : m_screens(AFrom.screens()), m_mainWindowSize(AFrom.mainWindowSize())
    {}
    QList<TScreenFacts> screens() const override { return m_screens; }
    QSize mainWindowSize() const override { return m_mainWindowSize; }

private:
    QList<TScreenFacts> m_screens;
    QSize m_mainWindowSize;
};
