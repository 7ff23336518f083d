/*
 * Manages a QLabel child of the parent that plays a QMovie, under settings kept on the object. The
 * shaping setters go through restyle, which makes the label anew once it exists. Setting a clip
 * runs AniOpen, which makes the label if needed and replaces the movie. AniOpen sizes and colours
 * the label from the clip's first frame and starts it under auto-play. The label and movie are
 * held by QPointer, so both read as null once the label is deleted.
 */
#include "core/ui/report/CAnimate.h"

#include <QLabel>
#include <QMovie>
#include <QPalette>

namespace vrmx {

CAnimate::CAnimate() = default;

CAnimate::~CAnimate()
{
    // If the parent was deleted first, the label went with it and m_widget is already null.
    if (m_widget)
        AniDestroy();
}

template <typename T>
void CAnimate::restyle(T& setting, const T& value)
{
    setting = value;
    if (m_widget)
        AniCreate();
}

void CAnimate::setAutoPlay(bool NewVal)
{
    restyle(m_autoPlay, NewVal);
}

void CAnimate::setCenter(bool NewVal)
{
    restyle(m_center, NewVal);
}

void CAnimate::setTransparent(bool NewVal)
{
    restyle(m_transparent, NewVal);
}

void CAnimate::setParent(QWidget* NewVal)
{
    // Held as a QPointer, so a deleted parent reads as null and AniCreate then makes nothing.
    restyle(m_parent, QPointer<QWidget>(NewVal));
}

void CAnimate::setVisible(bool NewVal)
{
    m_visible = NewVal;
    // Without a widget, the value waits for AniCreate.
    if (m_widget)
        m_widget->setVisible(NewVal);
}

void CAnimate::setFileName(const QString& NewVal)
{
    m_fileName = NewVal;
    // Clearing the resource is needed because AniOpen prefers a non-empty resource over the file
    // name.
    m_resource.clear();
    AniOpen();
}

void CAnimate::setResource(const QString& NewVal)
{
    m_resource = NewVal;
    m_fileName.clear();
    AniOpen();
}

void CAnimate::Move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                    std::optional<int> height)
{
    m_left = left.value_or(m_left);
    m_top = top.value_or(m_top);
    m_width = width.value_or(m_width);
    m_height = height.value_or(m_height);
    if (m_widget) {
        m_widget->setGeometry(m_left, m_top, m_width, m_height);
        m_widget->repaint();
    }
}

void CAnimate::AniCreate()
{
    bool wasPlaying = false;
    if (m_widget) {
        // Read before AniDestroy, because its AniStop clears m_playing.
        wasPlaying = m_playing;
        AniDestroy();
    }
    // With no parent, m_widget stays null, and every caller checks for that.
    if (!m_parent)
        return;
    m_widget = new QLabel(m_parent);
    m_widget->setObjectName(QStringLiteral("CAnimate"));
    m_widget->setGeometry(m_left, m_top, m_width, m_height);
    m_widget->setAlignment(m_center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    m_widget->setAttribute(Qt::WA_TranslucentBackground, m_transparent);
    m_widget->setAutoFillBackground(!m_transparent);
    m_widget->setVisible(m_visible);
    // The new label has no movie, so the clip is opened again only if it was playing. AniPlay then
    // restarts it from the first frame, even without auto-play.
    if (wasPlaying) {
        AniOpen();
        AniPlay();
    }
    if (m_visible)
        m_parent->update();
}

void CAnimate::AniOpen()
{
    // Reached from here, AniCreate has no old widget, so its wasPlaying is false and it does not
    // call back into AniOpen.
    if (m_widget)
        AniStop();
    else
        AniCreate();
    if (!m_widget)
        return;
    if (m_movie)
        delete m_movie;
    const QString clip = m_resource.isEmpty() ? m_fileName : m_resource;
    bool opened = false;
    if (!clip.isEmpty()) {
        m_movie = new QMovie(clip, QByteArray(), m_widget);
        // jumpToFrame(0) makes the first frame available for the size and colour below.
        opened = m_movie->isValid() && m_movie->jumpToFrame(0);
    }
    if (opened) {
        const QPixmap first = m_movie->currentPixmap();
        if (!m_center)
            m_widget->resize(first.size());
        if (!m_transparent) {
            QPalette palette = m_widget->palette();
            palette.setColor(QPalette::Window, first.toImage().pixelColor(0, 0));
            m_widget->setPalette(palette);
        }
        m_widget->setMovie(m_movie);
        if (m_autoPlay)
            m_movie->start();
    } else {
        m_widget->clear();
    }
    // True only when the clip opened and auto-play started it.
    m_playing = m_autoPlay && opened;
}

void CAnimate::AniPlay()
{
    if (!m_widget)
        AniCreate();
    m_playing = false;
    if (!m_widget || !m_movie || !m_movie->isValid())
        return;
    // Stopping first makes start() begin again at frame 0.
    m_movie->stop();
    m_movie->start();
    m_playing = true;
}

void CAnimate::AniStop()
{
    if (!m_widget)
        return;
    if (m_movie)
        m_movie->stop();
    m_playing = false;
}

void CAnimate::AniDestroy()
{
    if (!m_widget)
        return;
    AniStop();
    // Both QPointers become null, so later calls see no widget and no movie.
    delete m_widget;  // takes its movie along
}

} // namespace vrmx
