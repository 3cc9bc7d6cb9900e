// spinslice: boots the loader scene and runs the game on the shared runner, headless or in a
// window (spinslice-window is this main with the window host linked in).

#include "app/spinslice_game.h"
#include "runner/run.h"

int main(int argc, char** argv) {
  const velmora::app::Spinslice spinslice;
  return velmora::runner::Run(spinslice.game(), argc, argv);
}
