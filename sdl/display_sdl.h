#pragma once
// What the SDL keyboard asks of the SDL window.

// The window display_open opens: width x height pixels (0 x 0: the
// initial_window_size for the desktop), in desktop fullscreen from the
// start when `fullscreen`.  Until called: 0 x 0, not fullscreen.
void display_choose(int width, int height, bool fullscreen);

// The display is gone (the X server's connection broke): the window is
// left as it is, with no more calls that would talk to the display.
void display_lost();

// The detail factor asked for (--detail): K, or with `automatic` the
// finest that fits (K is then max_raster_detail).  Until called: 1.
void display_choose_detail(int detail, bool automatic);

// The detail to prepare the demo at, for the window display_open is
// about to open (its size, or the desktop's when fullscreen or unchosen); 1
// when 1 was asked for.  Says on stderr, once, when an explicit K does not
// fit.  Once the window is open the detail follows its size between frames.
int display_start_detail();

// The largest K (1..8) whose 320K x 240K fits the 4:3 picture area of an
// output of the given size (see picture_layout); at least 1.
int window_detail_fit(int output_width, int output_height);

// Alt+Enter: desktop fullscreen on and off.
void display_toggle_fullscreen();

// 960x720 or the largest whole multiple of 320x240 that fits a desktop of
// the given size (at least 320x240): the 320x200 picture at 4:3.
void initial_window_size(int desktop_width, int desktop_height, int& width, int& height);

// Where the 4:3 picture lies in an output of the given size: centred, as large
// as fits (letterbox).  And the whole multiple of the raster's screen
// (320K x 200K) that covers it,
// to which the picture is first scaled with nearest-neighbour.
struct PictureLayout {
    int x, y, width, height;          // destination in the output
    int scaled_width, scaled_height;  // screen_width * kx, screen_height * ky
};
PictureLayout picture_layout(int output_width, int output_height);
