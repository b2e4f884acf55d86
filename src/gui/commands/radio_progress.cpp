/*
 * Shows a radio command's progress in the status bar: a stretching label and a permanent bar, both
 * hidden until begin() resets the bar to 0..steps and shows them. advance() moves the bar one
 * step, never past its maximum, and end() hides both and drops the busy cursor, doing nothing when
 * no command runs. m_cursorShown pairs each override cursor set with exactly one restore, so
 * pauseCursor and resumeCursor can alternate freely.
 */
#include "gui/commands/radio_progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

RadioProgress::RadioProgress(QStatusBar& bar, QObject* parent)
    : QObject(parent), m_status(new QLabel(&bar)), m_bar(new QProgressBar(&bar))
{
    m_status->setObjectName(QStringLiteral("RadioStatus"));
    m_bar->setObjectName(QStringLiteral("RadioProgress"));
    m_bar->setTextVisible(false);
    m_bar->setMaximumWidth(160);
    bar.addWidget(m_status, 1);
    bar.addPermanentWidget(m_bar);
    m_status->hide();
    m_bar->hide();
}

RadioProgress::~RadioProgress()
{
    // Destroying it mid-command still hides the widgets and releases the cursor.
    end();
}

void RadioProgress::begin(int steps)
{
    // Must come before resumeCursor, which shows the cursor only while running.
    m_running = true;
    resumeCursor();
    m_bar->setRange(0, steps);
    m_bar->setValue(0);
    m_status->clear();
    m_status->show();
    m_bar->show();
}

void RadioProgress::advance(const QString& text)
{
    m_bar->setValue(qMin(m_bar->value() + 1, m_bar->maximum()));
    m_status->setText(text);
}

void RadioProgress::say(const QString& text)
{
    m_status->setText(text);
}

void RadioProgress::end()
{
    if (!m_running)
        return;
    m_running = false;
    pauseCursor();
    m_status->clear();
    m_status->hide();
    m_bar->hide();
}

void RadioProgress::pauseCursor()
{
    if (!m_cursorShown)
        return;
    m_cursorShown = false;
    QApplication::restoreOverrideCursor();
}

void RadioProgress::resumeCursor()
{
    // After end, a resume (say, once a message closes) leaves no busy cursor behind.
    if (m_cursorShown || !m_running)
        return;
    m_cursorShown = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
}
