// Frame upload and scaling with SDL's renderer. Sharp scaling enlarges the frame by whole
// pixels into a target texture at least as big as the picture, then lets the smooth filter
// make the last, less-than-double step: edges stay crisp and no column looks wider than
// its neighbour, although 720 dots rarely fit a window by a whole factor.
#include "frontends/window/picture_view.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "frontends/picture_rect.h"

namespace frontends {

namespace {

int ceil_div(int a, int b) {
    return (a + b - 1) / b;
}

SDL_Rect sdl_rect(const DirtyRect& r) {
    return SDL_Rect{r.x_px, r.y_px, r.w_px, r.h_px};
}

// OpenGL drawn by the CPU (Mesa's llvmpipe and friends, as on a virtual X server) costs
// far more than SDL's own software renderer for the same picture.
bool is_software_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string) return false;
    constexpr unsigned int gl_renderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(get_string(gl_renderer));
    if (!name) return false;
    const std::string s(name);
    return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
           s.find("swrast") != std::string::npos ||
           s.find("Software Rasterizer") != std::string::npos;
}

// No graphics device node: OpenGL could only be drawn by the CPU, and merely starting it
// costs about a second of CPU time.
bool lacks_gpu_device() {
#ifdef __linux__
    std::error_code ec;
    return !std::filesystem::exists("/dev/dri", ec) &&
           !std::filesystem::exists("/dev/nvidiactl", ec);
#else
    return false;
#endif
}

SDL_Renderer* software_renderer(SDL_Window* window) {
    // The window's pixels then go to the display directly, not through an OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// SDL's choice (a GPU renderer when there is one) unless it would draw on the CPU anyway;
// SDL_RENDER_DRIVER in the environment overrules both.
SDL_Renderer* create_renderer(SDL_Window* window) {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool user_choice = asked && *asked;
    if (!user_choice && lacks_gpu_device()) return software_renderer(window);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0);
    if (r && !user_choice && is_software_gl(r)) {
        SDL_DestroyRenderer(r);
        r = software_renderer(window);
    }
    return r;
}

} // namespace

PictureView::PictureView(SDL_Window* window, bool integer_scaling)
    : integer_scaling_(integer_scaling) {
    renderer_ = create_renderer(window);
    if (!renderer_)
        throw std::runtime_error(std::string("no renderer for the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        can_prescale_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        keeps_window_pixels_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        max_texture_px_ = std::min(info.max_texture_width, info.max_texture_height);
    }
}

PictureView::~PictureView() {
    drop_textures();
    SDL_DestroyRenderer(renderer_);
}

void PictureView::drop_textures() {
    if (frame_tex_) SDL_DestroyTexture(frame_tex_);
    if (prescaled_) SDL_DestroyTexture(prescaled_);
    frame_tex_ = prescaled_ = nullptr;
    frame_w_px_ = frame_h_px_ = prescaled_w_px_ = prescaled_h_px_ = 0;
    uploaded_.clear();
    not_prescaled_ = not_drawn_ = {};
    full_draw_ = true;
}

void PictureView::upload(const pc::Frame& frame, const DirtyRect* known_change) {
    const int w = frame.width_px;
    const int h = frame.height_px;
    if (w <= 0 || h <= 0 || frame.argb.size() != static_cast<std::size_t>(w) * h) return;
    DirtyRect changed{0, 0, w, h};
    if (!frame_tex_ || w != frame_w_px_ || h != frame_h_px_) {
        if (frame_tex_) SDL_DestroyTexture(frame_tex_);
        frame_tex_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, w, h);
        frame_w_px_ = frame_tex_ ? w : 0;
        frame_h_px_ = frame_tex_ ? h : 0;
        if (!frame_tex_) return;
        SDL_SetTextureScaleMode(frame_tex_, SDL_ScaleModeNearest);
        full_draw_ = true;
    } else {
        changed = known_change ? *known_change : changed_rect(uploaded_, frame.argb, w, h);
        if (changed.empty()) return;
    }
    if (uploaded_.size() != frame.argb.size()) {
        uploaded_ = frame.argb;
    } else {
        // Rows outside the change are equal already.
        const auto from = static_cast<std::size_t>(changed.y_px) * w;
        const auto count = static_cast<std::size_t>(changed.h_px) * w;
        std::copy_n(frame.argb.begin() + static_cast<std::ptrdiff_t>(from), count,
                    uploaded_.begin() + static_cast<std::ptrdiff_t>(from));
    }
    const SDL_Rect r = sdl_rect(changed);
    const uint32_t* first =
        frame.argb.data() + static_cast<std::size_t>(changed.y_px) * w + changed.x_px;
    SDL_UpdateTexture(frame_tex_, &r, first, w * 4);
    not_prescaled_ = unite(not_prescaled_, changed);
    not_drawn_ = unite(not_drawn_, changed);
}

SDL_Texture* PictureView::prescaled_for(int kx, int ky) {
    const int w = frame_w_px_ * kx;
    const int h = frame_h_px_ * ky;
    if (max_texture_px_ > 0 && (w > max_texture_px_ || h > max_texture_px_)) return nullptr;
    if (!prescaled_ || w != prescaled_w_px_ || h != prescaled_h_px_) {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        prescaled_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        prescaled_w_px_ = prescaled_ ? w : 0;
        prescaled_h_px_ = prescaled_ ? h : 0;
        if (!prescaled_) return nullptr;
        SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        not_prescaled_ = DirtyRect{0, 0, frame_w_px_, frame_h_px_};
    }
    if (!not_prescaled_.empty()) {
        if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return nullptr;
        const SDL_Rect src = sdl_rect(not_prescaled_);
        const SDL_Rect dst{src.x * kx, src.y * ky, src.w * kx, src.h * ky};
        SDL_SetTextureScaleMode(frame_tex_, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, frame_tex_, &src, &dst);
        SDL_SetRenderTarget(renderer_, nullptr);
        not_prescaled_ = {};
    }
    return prescaled_;
}

PictureRect PictureView::picture() const {
    int out_w = 0;
    int out_h = 0;
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    return picture_rect(out_w, out_h, frame_h_px_, integer_scaling_);
}

void PictureView::window_to_output(SDL_Window* window, int& x_px, int& y_px) const {
    int win_w = 0;
    int win_h = 0;
    int out_w = 0;
    int out_h = 0;
    SDL_GetWindowSize(window, &win_w, &win_h);
    SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (win_w > 0 && win_h > 0 && (win_w != out_w || win_h != out_h)) {
        x_px = static_cast<int>(static_cast<int64_t>(x_px) * out_w / win_w);
        y_px = static_cast<int>(static_cast<int64_t>(y_px) * out_h / win_h);
    }
}

void PictureView::draw() {
    if (!full_draw_ && not_drawn_.empty()) return;
    const PictureRect pic = picture();
    const bool partial = keeps_window_pixels_ && !full_draw_ && frame_tex_;
    if (partial) {
        // The window pixels the change covers, with a margin for the smooth filter's reach.
        const DirtyRect& d = not_drawn_;
        const int x0 = pic.x_px + d.x_px * pic.w_px / frame_w_px_ - 2;
        const int y0 = pic.y_px + d.y_px * pic.h_px / frame_h_px_ - 2;
        const int x1 = pic.x_px + ceil_div((d.x_px + d.w_px) * pic.w_px, frame_w_px_) + 2;
        const int y1 = pic.y_px + ceil_div((d.y_px + d.h_px) * pic.h_px, frame_h_px_) + 2;
        const SDL_Rect clip{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderSetClipRect(renderer_, &clip);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (frame_tex_ && pic.w_px > 0 && pic.h_px > 0) {
        const SDL_Rect dst{pic.x_px, pic.y_px, pic.w_px, pic.h_px};
        SDL_Texture* src = frame_tex_;
        // A whole multiple on both axes is exact with nearest-neighbour alone. A picture
        // smaller than the frame is filtered smoothly, or thin strokes would drop out.
        const bool exact = pic.w_px % frame_w_px_ == 0 && pic.h_px % frame_h_px_ == 0;
        const int kx = ceil_div(pic.w_px, frame_w_px_);
        const int ky = ceil_div(pic.h_px, frame_h_px_);
        const bool enlarge = kx > 1 || ky > 1;
        if (!exact && enlarge && can_prescale_)
            if (SDL_Texture* pre = prescaled_for(kx, ky)) src = pre;
        if (src == frame_tex_)
            SDL_SetTextureScaleMode(frame_tex_, !exact && !enlarge ? SDL_ScaleModeLinear
                                                                   : SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer_, src, nullptr, &dst);
    }
    if (partial) SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderPresent(renderer_);
    not_drawn_ = {};
    full_draw_ = false;
}

} // namespace frontends
