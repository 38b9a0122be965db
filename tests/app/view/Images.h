#pragma once

#include "app/Application.h"
#include "app/view/Scene.h"
#include "support/Png.h"
#include "support/TempDir.h"

namespace Kiv::Testing {

/// The images that textures are tested with, and applications that find them.
class Images {
 public:
  RefPtr<Application> MakeApplication() const {
    const auto files = MakeRef<FileSystemManager>();
    files->Mount("app:", dir_.Path());
    return MakeRef<Application>(files);
  }

 private:
  // Twelve pixels square: red corners and green edges four pixels wide, around a blue centre.
  static std::string Frame() {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 12 * 12; ++i) {
      const int middles = (i % 12 / 4 == 1) + (i / 12 / 4 == 1);
      pixels.push_back(std::array{kRed, kGreen, kBlue}[middles]);
    }
    return EncodePng({12, 12}, pixels);
  }

  TempDir dir_{{{"green.png", SolidPng({2, 2}, kGreen)},
                {"glass.png", EncodePng({2, 2}, {0x80FF0000, 0x2000FF00, 0xFF0000FF, 0})},
                {"frame.png", Frame()}}};
};

}  // namespace Kiv::Testing
