#pragma once

#include <QObject>

class QSequentialAnimationGroup;
struct SkeletonStyle;

//! The endless pulse of a loading placeholder: its opacity eases from full to the style's
//! dim opacity and back, forever, while it runs. Whoever paints with it repaints on
//! changed().
class SkeletonPulse : public QObject
{
    Q_OBJECT

public:
    explicit SkeletonPulse(const SkeletonStyle &style, QObject *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    bool isRunning() const;
    //! Starts from full opacity; nothing when running.
    void start();
    //! Stops and goes back to full opacity.
    void stop();

Q_SIGNALS:
    void changed();

private:
    qreal m_opacity = 1;
    QSequentialAnimationGroup *m_group;
};
