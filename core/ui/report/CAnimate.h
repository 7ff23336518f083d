#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

#include <optional>

class QMovie;
class QWidget;

namespace vrmx {

// A looping animation in a child widget of its parent, played by a QMovie.
// It keeps the wanted settings (parent, place and size, auto-play, centring,
// transparency, visibility, clip) and creates its widget when the clip is
// first opened or played; changing auto-play, centring, transparency or the
// parent once the widget exists makes it anew and, if the clip was playing,
// plays it again from its first frame. The clip is a file or a Qt resource
// (":/…"): setting one forgets the other. Place and size are in pixels of the
// parent.
class CAnimate {
public:
    CAnimate();
    ~CAnimate();
    CAnimate(const CAnimate&) = delete;
    CAnimate& operator=(const CAnimate&) = delete;

    // The widget that shows the clip; nullptr until it is first made.
    QLabel* hWnd() const { return m_widget; }

    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool NewVal);
    // Centred in its rectangle; when off, the widget takes the frames' size on opening.
    bool center() const { return m_center; }
    void setCenter(bool NewVal);
    // The clip drawn over the parent's background; when off, on the clip's own
    // background colour (its top-left pixel).
    bool transparent() const { return m_transparent; }
    void setTransparent(bool NewVal);
    QWidget* parent() const { return m_parent; }
    void setParent(QWidget* NewVal);
    bool visible() const { return m_visible; }
    void setVisible(bool NewVal);

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& NewVal);  // opens the clip
    QString resource() const { return m_resource; }
    void setResource(const QString& NewVal);  // opens the clip

    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    void setLeft(int NewVal) { Move(NewVal); }
    void setTop(int NewVal) { Move(std::nullopt, NewVal); }
    void setWidth(int NewVal) { Move(std::nullopt, std::nullopt, NewVal); }
    void setHeight(int NewVal) { Move(std::nullopt, std::nullopt, std::nullopt, NewVal); }
    // Stores the values given and keeps the others; moves the widget if it exists.
    void Move(std::optional<int> left = std::nullopt, std::optional<int> top = std::nullopt,
              std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);

    // Plays the clip from its first frame, without end; makes the widget first if need be.
    void AniPlay();
    void AniStop();
    bool isPlaying() const { return m_playing; }

private:
    void AniCreate();
    void AniOpen();
    void AniDestroy();
    // Stores a setting that shapes the widget and, once it exists, makes it anew.
    template <typename T>
    void restyle(T& setting, const T& value);

    QPointer<QLabel> m_widget;
    QPointer<QMovie> m_movie;
    QPointer<QWidget> m_parent;
    bool m_autoPlay = true;
    bool m_center = true;
    bool m_transparent = true;
    bool m_visible = true;
    bool m_playing = false;
    QString m_resource;
    QString m_fileName;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace vrmx
