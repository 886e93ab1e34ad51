/*
 * Shows the canvas through an OpenGL texture and a fragment shader that works out the colour of
 * each view pixel. pictureChanged only notes which area is stale; paintGL uploads it, as the
 * context is current there, then draws one triangle and finally the overlays and any warning with
 * a QPainter. The GL objects of a context are kept together in Gl, made in initializeGL and
 * dropped by releaseGl before that context goes. If the functions or shaders cannot be set up,
 * isReady stays false and paintGL fills the view with the outside colour in place of the scene.
 */
#include "ui/canvas/OpenGLCanvasPresenter.h"

#include "ui/canvas/PainterCanvasPresenter.h"

#include "base/AllocationFaults.h"
#include "render/PictureMemory.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QPainter>
#include <QSurfaceFormat>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// The probe and the widget ask for the same format, so the probe's answer tells what the widget
// can expect. Version 3.3 core is what the shaders' version line and the resolved function table
// both need.
QSurfaceFormat canvasFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    return format;
}

// The corners come from the vertex number alone, without a vertex buffer: numbers 0, 1 and 2 give
// (-1, -1), (3, -1) and (-1, 3), and the part beyond the viewport is clipped.
const char* vertexSource = R"(#version 330 core
void main()
{
    // One triangle over the whole viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mirrors paintCanvasScene: same rectangle, same checks, same blending.
const char* fragmentSource = R"(#version 330 core
uniform sampler2D picture;
uniform bool hasPicture;
uniform vec2 viewSize;      // view pixels
uniform vec2 canvasOrigin;  // top-left of the canvas, view pixels, from the top
uniform ivec2 canvasSize;   // canvas pixels
uniform float zoom;
uniform bool mirror;
uniform int tileMode;       // 0 off, 1 horizontal, 2 vertical, 3 both
uniform int tileRepeat;
uniform float tileOpacity;  // 0...1
uniform bool tileCheckerboard;
uniform bool tileShowBounds;
uniform float checkSize;
uniform vec3 lightColor;
uniform vec3 darkColor;
uniform vec3 outsideColor;
uniform vec3 borderColor;
out vec4 fragColor;

vec3 checker(vec2 local)
{
    vec2 cell = floor(local / checkSize);
    return mod(cell.x + cell.y, 2.0) < 0.5 ? lightColor : darkColor;
}

void main()
{
    vec2 p = vec2(floor(gl_FragCoord.x), viewSize.y - 1.0 - floor(gl_FragCoord.y));
    if (mirror) p.x = viewSize.x - 1.0 - p.x;
    vec2 span = vec2(canvasSize) * zoom;
    vec2 rel = p + 0.5 - canvasOrigin;
    if (tileMode != 3) {
        // The border: one pixel outside the edges no copy touches.
        vec2 out2 = max(-rel, rel - span);
        bool rows = tileMode != 2 && out2.y > 0.0 && out2.y <= 1.0 && out2.x <= 0.0;
        bool columns = tileMode != 1 && out2.x > 0.0 && out2.x <= 1.0 && out2.y <= 0.0;
        bool corner = tileMode == 0 && out2.x > 0.0 && out2.x <= 1.0 && out2.y > 0.0 && out2.y <= 1.0;
        if (rows || columns || corner) {
            fragColor = vec4(borderColor, 1.0);
            return;
        }
    }
    if (tileMode != 0 && tileShowBounds) {
        // How far outside the canvas the pixel centre lies, in view pixels.
        vec2 out2 = max(-rel, rel - span);
        float o = max(out2.x, out2.y);
        if (o > 0.0 && o <= 2.0) {
            fragColor = vec4(vec3(o <= 1.0 ? 1.0 : 0.0), 1.0);
            return;
        }
    }
    vec2 tile = floor(rel / span);
    int tx = int(tile.x);
    int ty = int(tile.y);
    bool inside = tx == 0 && ty == 0;
    bool copy = false;
    if (!inside && tileMode != 0) {
        int cols = tileMode == 2 ? 0 : tileRepeat;
        int rows = tileMode == 1 ? 0 : tileRepeat;
        copy = abs(tx) <= cols && abs(ty) <= rows;
    }
    if (!inside && !copy) {
        fragColor = vec4(outsideColor, 1.0);
        return;
    }
    vec2 local = rel - tile * span;
    vec3 ground = (inside || tileCheckerboard) ? checker(local - 0.5) : outsideColor;
    ivec2 texel = clamp(ivec2(floor(local / zoom)), ivec2(0), canvasSize - 1);
    if (!hasPicture) {
        fragColor = vec4(ground, 1.0);
        return;
    }
    vec4 c = texelFetch(picture, texel, 0);
    float a = c.a * (inside ? 1.0 : tileOpacity);
    fragColor = vec4(mix(ground, c.rgb, a), 1.0);
}
)";

} // namespace

// What belongs to one context. It has three stages: f null when the functions could not be
// resolved, program null when the shaders did not build, and both set when the canvas can be
// drawn.
struct OpenGLCanvasPresenter::Gl {
    QOpenGLFunctions_3_3_Core functions;
    // Points at the member above in the same object, so a Gl may change hands through its
    // unique_ptr but must not be copied or moved itself.
    QOpenGLFunctions_3_3_Core* f = nullptr; // set once the functions are resolved
    std::unique_ptr<QOpenGLShaderProgram> program;
    GLuint vao = 0;
    GLuint texture = 0;
    // Size of the last whole upload that worked. Zero means that the texture holds no picture,
    // which makes the next upload a whole one.
    int textureWidth = 0;
    int textureHeight = 0;
};

namespace {

std::optional<OpenGLRendererStrings> probeContext()
{
    // These platforms can make contexts but cannot show GL widgets.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return std::nullopt;
    QOpenGLContext context;
    context.setFormat(canvasFormat());
    if (!context.create()) return std::nullopt;
    const QSurfaceFormat got = context.format();
    // create() can succeed with a lower version than asked for, so the version obtained is
    // checked: 3.2 counts as 32 and is refused, 4.1 as 41 and passes.
    if (got.majorVersion() * 10 + got.minorVersion() < 33) return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // glGetString needs a current context, and the offscreen surface provides one without a
    // window.
    if (!surface.isValid() || !context.makeCurrent(&surface)) return std::nullopt;
    auto text = [&](GLenum name) {
        // glGetString can return null, from which a std::string must not be built.
        const auto* s = reinterpret_cast<const char*>(context.functions()->glGetString(name));
        return std::string(s ? s : "");
    };
    OpenGLRendererStrings strings {text(GL_VENDOR), text(GL_RENDERER)};
    context.doneCurrent();
    return strings;
}

} // namespace

const std::optional<OpenGLRendererStrings>& OpenGLCanvasPresenter::probedContext()
{
    // The display does not change under a running program: asked once.
    static const std::optional<OpenGLRendererStrings> probed = probeContext();
    // The first call fixes the answer for the rest of the run, a nullopt included. It has to come
    // after the application object exists and on the GUI thread, as the probe makes a
    // QOffscreenSurface.
    return probed;
}

OpenGLCanvasPresenter::OpenGLCanvasPresenter(QWidget* parent) : QOpenGLWidget(parent)
{
    // Must happen before the widget makes its context; a later change of format has no effect on
    // it.
    setFormat(canvasFormat());
}

OpenGLCanvasPresenter::~OpenGLCanvasPresenter()
{
    // The base class destroys the context after this part of the object is gone.
    if (context()) disconnect(context(), nullptr, this, nullptr);
    // A widget that was never shown has no context and nothing to free. Otherwise the context is
    // made current first, as GL names are deleted in whichever context is current.
    if (gl_ && context()) {
        makeCurrent();
        releaseGl();
        doneCurrent();
    }
}

bool OpenGLCanvasPresenter::isReady() const
{
    return gl_ && gl_->program;
}

void OpenGLCanvasPresenter::redraw()
{
    // Counts requests, not paints: update() merges several calls made before the next paint into
    // one.
    countRedraw();
    update();
}

QImage OpenGLCanvasPresenter::grabImage()
{
    // Renders the widget and reads the pixels back, so the image includes the overlays and any
    // warning. It is slow, and the conversion gives callers one fixed format.
    return grabFramebuffer().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void OpenGLCanvasPresenter::releaseGl()
{
    // The context must be current when this runs, which both callers see to. A second call finds
    // gl_ empty and does nothing.
    if (!gl_) return;
    if (gl_->f) {
        if (gl_->texture) gl_->f->glDeleteTextures(1, &gl_->texture);
        if (gl_->vao) gl_->f->glDeleteVertexArrays(1, &gl_->vao);
    }
    // Also destroys the shader program, which needs the context as well.
    gl_.reset();
    needsFullUpload_ = true;
}

void OpenGLCanvasPresenter::initializeGL()
{
    // A new context: the old one's names mean nothing here.
    gl_.reset();
    // Each context is a new object, so one connection per context.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGl();
        doneCurrent();
    });
    auto gl = std::make_unique<Gl>();
    // On failure a Gl with a null f is kept, which sends paintGL to its plain fill and makes
    // upload return at once.
    if (!gl->functions.initializeOpenGLFunctions()) {
        gl_ = std::move(gl);
        return;
    }
    gl->f = &gl->functions;
    ++setups_;
    // Handed over only when both shaders compile and the program links, so a program that is set
    // can be used.
    auto program = std::make_unique<QOpenGLShaderProgram>();
    if (program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource)
        && program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragmentSource) && program->link())
        gl->program = std::move(program);
    // A core profile refuses to draw without a bound vertex array, even though the vertex shader
    // reads no attributes.
    gl->f->glGenVertexArrays(1, &gl->vao);
    gl->f->glGenTextures(1, &gl->texture);
    gl->f->glBindTexture(GL_TEXTURE_2D, gl->texture);
    // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this the
    // texture would count as incomplete.
    gl->f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl_ = std::move(gl);
    needsFullUpload_ = true;
}

void OpenGLCanvasPresenter::pictureChanged(const PixelRect& rect)
{
    // With no picture there is nothing to send. The old texture stays but is not drawn, as paintGL
    // checks the picture too, and the next picture is uploaded whole.
    if (picture().isNull()) {
        needsFullUpload_ = true;
        pending_ = PixelRect::empty();
        return;
    }
    // Compared with the texture's size and not with the previous picture's; before the first
    // upload that is 0 by 0, so any picture differs.
    if (picture().width() != (gl_ ? gl_->textureWidth : 0) || picture().height() != (gl_ ? gl_->textureHeight : 0))
        needsFullUpload_ = true;
    // Changes between two paints gather in one rectangle, which upload empties.
    pending_.unite(rect);
}

void OpenGLCanvasPresenter::upload()
{
    const QImage& image = picture();
    if (!gl_ || !gl_->f || image.isNull()) return;
    auto* f = gl_->f;
    f->glBindTexture(GL_TEXTURE_2D, gl_->texture);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length counts pixels, hence the division by the 4 bytes of each. It makes GL step by the
    // image's real line length, also when only part of a line is read.
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, image.bytesPerLine() / 4);
    PixelRect rect;
    if (needsFullUpload_ || gl_->textureWidth != image.width() || gl_->textureHeight != image.height()) {
        // The corners are inclusive: a 64 x 64 picture gives 0 to 63 both ways and counts as 4096
        // pixels below.
        rect = {0, 0, image.width() - 1, image.height() - 1};
        f->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        f->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        // A texture as large as the picture may find no memory (the driver
        // says so, it does not throw): the canvas then says so itself.
        while (f->glGetError() != GL_NO_ERROR) { }
        // A refusal here skips the call to the driver and ends in the same state as a refusal by
        // the driver itself.
        lacksTexture_ = !withinPictureMemory(
            [&] { allocationFaults::check(std::size_t(image.bytesPerLine()) * std::size_t(image.height())); });
        if (!lacksTexture_) {
            f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                image.constBits());
            // The errors left from before were drained above, so this one belongs to glTexImage2D.
            lacksTexture_ = f->glGetError() == GL_OUT_OF_MEMORY;
        }
        f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Zeroing the texture's size makes the size test above fail at the next paint, and also
        // makes paintGL draw the bare ground in the meantime. The pending area can go, as the
        // whole picture is sent again.
        if (lacksTexture_) {
            // Tried again whole at the next paint.
            gl_->textureWidth = gl_->textureHeight = 0;
            pending_ = PixelRect::empty();
            return;
        }
        gl_->textureWidth = image.width();
        gl_->textureHeight = image.height();
        needsFullUpload_ = false;
    } else if (!pending_.isEmpty()) {
        rect = pending_;
        // The pointer stays at the start of the image and GL skips to the rectangle. With lines of
        // 64 pixels and a corner at (10, 5), reading starts at pixel 5 * 64 + 10 = 330.
        f->glPixelStorei(GL_UNPACK_SKIP_PIXELS, rect.minX);
        f->glPixelStorei(GL_UNPACK_SKIP_ROWS, rect.minY);
        f->glTexSubImage2D(GL_TEXTURE_2D, 0, rect.minX, rect.minY, rect.width(), rect.height(), GL_RGBA,
            GL_UNSIGNED_BYTE, image.constBits());
    }
    // Unpack settings belong to the context, which the QPainter in paintGL shares; left as they
    // are, they would shift later uploads.
    f->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    f->glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    f->glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    pending_ = PixelRect::empty();
    // The rectangle is empty when nothing was pending, and the figures then keep describing the
    // last real upload.
    if (!rect.isEmpty()) {
        lastUploadRect_ = rect;
        lastUploadPixels_ = std::uint64_t(rect.width()) * std::uint64_t(rect.height());
        totalUploadPixels_ += lastUploadPixels_;
    }
}

void OpenGLCanvasPresenter::paintGL()
{
    const CanvasSceneState& s = sceneState();
    const QColor outside = s.outside;
    // Uses the context's basic functions, since gl_->f may be null here.
    if (!gl_ || !gl_->f || !gl_->program) {
        auto* f = QOpenGLContext::currentContext()->functions();
        f->glClearColor(outside.redF(), outside.greenF(), outside.blueF(), 1);
        f->glClear(GL_COLOR_BUFFER_BIT);
    } else {
        upload();
        auto* f = gl_->f;
        const qreal ratio = devicePixelRatioF();
        // The framebuffer is in device pixels: 401 points at a ratio of 1.5 make 601.5, rounded to
        // 602.
        const QSize viewSize(int(std::lround(width() * ratio)), int(std::lround(height() * ratio)));
        f->glViewport(0, 0, viewSize.width(), viewSize.height());
        // The shader mixes picture and ground itself and writes alpha 1, so blending left on by
        // other painting must not interfere.
        f->glDisable(GL_BLEND);
        f->glDisable(GL_DEPTH_TEST);
        QOpenGLShaderProgram& p = *gl_->program;
        p.bind();
        CanvasSceneState scaled = s;
        // Zoom and pan go to device pixels like the view size, so canvasRectInView and the shader
        // work in one unit. Zoom 2 at a ratio of 1.5 makes 3 device pixels per canvas pixel.
        scaled.zoom = s.zoom * ratio;
        scaled.pan = {s.pan.width * ratio, s.pan.height * ratio};
        const QRectF rect = canvasRectInView(scaled, viewSize);
        auto rgb = [](QColor c) { return QVector3D(float(c.red() / 255.0), float(c.green() / 255.0), float(c.blue() / 255.0)); };
        // Read after upload, which may have changed the texture's size. The shader picks texels by
        // canvas size, so with a texture of another size it would read beyond the edge; only the
        // ground is drawn then.
        const bool hasPicture = !picture().isNull() && gl_->textureWidth == s.canvasWidth
            && gl_->textureHeight == s.canvasHeight;
        p.setUniformValue("picture", 0);
        p.setUniformValue("hasPicture", hasPicture);
        p.setUniformValue("viewSize", QVector2D(float(viewSize.width()), float(viewSize.height())));
        p.setUniformValue("canvasOrigin", QVector2D(float(rect.x()), float(rect.y())));
        // setUniformValue would send a QSize as floats, which an ivec2 uniform refuses. The
        // minimum of 1 keeps the shader from dividing by a zero span.
        f->glUniform2i(p.uniformLocation("canvasSize"), std::max(1, s.canvasWidth), std::max(1, s.canvasHeight));
        p.setUniformValue("zoom", float(scaled.zoom));
        p.setUniformValue("mirror", s.mirror);
        // The shader compares plain numbers, so the enum's values must stay 0 off, 1 horizontal, 2
        // vertical and 3 both.
        p.setUniformValue("tileMode", int(s.tileMode));
        // At least one copy on each side: a limit of 1 with both directions on gives a block of 3
        // x 3 canvases.
        p.setUniformValue("tileRepeat", std::max(1, s.tileRepeatLimit));
        p.setUniformValue("tileOpacity", float(s.tileOpacity / 255.0));
        p.setUniformValue("tileCheckerboard", s.tileCheckerboard);
        p.setUniformValue("tileShowBounds", s.tileShowCanvasBounds);
        // Takes the scaled zoom, since the shader measures the checks in device pixels.
        p.setUniformValue("checkSize", float(checkSizeInView(scaled.zoom)));
        p.setUniformValue("lightColor", rgb(s.checkerLight));
        p.setUniformValue("darkColor", rgb(s.checkerDark));
        p.setUniformValue("outsideColor", rgb(outside));
        p.setUniformValue("borderColor", rgb(s.border));
        f->glActiveTexture(GL_TEXTURE0);
        f->glBindTexture(GL_TEXTURE_2D, gl_->texture);
        f->glBindVertexArray(gl_->vao);
        f->glDrawArrays(GL_TRIANGLES, 0, 3);
        // The array and the program are let go before the QPainter starts on the same context.
        f->glBindVertexArray(0);
        p.release();
    }
    QPainter painter(this);
    // The overlays are painted by the raster engine, as in the QPainter
    // presenter: the OpenGL paint engine puts aliased lines a pixel aside.
    paintOverlayInto(overlayImage_, size(), devicePixelRatioF());
    painter.drawImage(QPointF(0, 0), overlayImage_);
    // Only one message is shown, and a warning that was set comes before the one about memory. The
    // picture is tested as well because upload returns early without one and leaves lacksTexture_
    // at its old value.
    if (warning())
        paintCanvasWarning(painter, size(), *warning(), isDarkTheme(*this));
    else if (lacksTexture_ && !picture().isNull())
        paintCanvasWarning(
            painter, size(), pictureWithoutMemoryMessage(picture().width(), picture().height()), isDarkTheme(*this));
}

} // namespace ferno
