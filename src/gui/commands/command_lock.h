#pragma once

#include <QObject>

// Radio and file commands take this lock for as long as they run. While one holds it, the
// others are refused: a second exchange would clear the receive buffer of the one waiting.
class CommandLock : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] bool isHeld() const { return m_held; }

    // Scoped hold; check held() before going on.
    class Hold
    {
    public:
        explicit Hold(CommandLock& lock) : m_lock(lock), m_held(lock.acquire()) {}
        ~Hold()
        {
            if (m_held)
                m_lock.release();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        [[nodiscard]] bool held() const { return m_held; }

    private:
        CommandLock& m_lock;
        bool m_held;
    };

Q_SIGNALS:
    void heldChanged(bool held);

private:
    bool acquire()
    {
        if (m_held)
            return false;
        m_held = true;
        Q_EMIT heldChanged(true);
        return true;
    }
    void release()
    {
        m_held = false;
        Q_EMIT heldChanged(false);
    }

    bool m_held = false;
};
