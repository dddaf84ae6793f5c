// The window's drawing: the PC's frame as a texture, scaled to 4:3 and centred with black
// bars, with sharp scaling (whole-pixel enlargement, then a smooth final step) or plain
// nearest-neighbour where render targets are missing. Only what changed is redrawn where
// the renderer allows it.
#pragma once

#include <SDL.h>

#include <vector>

#include "frontends/frame_diff.h"
#include "frontends/picture_rect.h"
#include "pc/render.h"

namespace frontends {

class PictureView {
  public:
    // Throws std::runtime_error when the window gets no renderer.
    PictureView(SDL_Window* window, bool integer_scaling);
    ~PictureView();
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;

    // Takes a newly rendered frame. `known_change`, when given, holds every pixel that
    // differs from the last frame (else the frames are compared).
    void upload(const pc::Frame& frame, const DirtyRect* known_change = nullptr);
    // The window was exposed, resized or switched to fullscreen: paint all of it next time.
    void redraw_all() { full_draw_ = true; }
    // Shows what changed since the last draw (nothing to do: returns at once).
    void draw();
    // Where the picture is drawn now, in the renderer's output pixels.
    PictureRect picture() const;
    // A point in window coordinates (a mouse position) in the renderer's output pixels,
    // which differ where the desktop scales windows.
    void window_to_output(SDL_Window* window, int& x_px, int& y_px) const;
    // The renderer lost its textures (device reset): they are made anew at the next upload.
    void drop_textures();

  private:
    SDL_Texture* prescaled_for(int kx, int ky);

    SDL_Renderer* renderer_ = nullptr;
    bool integer_scaling_;
    bool can_prescale_ = false;
    // SDL's software renderer draws straight into the window's own pixels, which stay as
    // they were between presents: a change can be drawn alone.
    bool keeps_window_pixels_ = false;
    int max_texture_px_ = 0; // 0: no limit reported

    SDL_Texture* frame_tex_ = nullptr;
    int frame_w_px_ = 0;
    int frame_h_px_ = 0;
    std::vector<uint32_t> uploaded_; // the frame in frame_tex_, to find what changes

    SDL_Texture* prescaled_ = nullptr;
    int prescaled_w_px_ = 0;
    int prescaled_h_px_ = 0;

    DirtyRect not_prescaled_; // frame pixels that the prescaled texture lacks
    DirtyRect not_drawn_;     // frame pixels that the window lacks
    bool full_draw_ = true;
};

} // namespace frontends
