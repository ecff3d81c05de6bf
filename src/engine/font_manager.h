// The font manager of the newer interface layer.
#pragma once

class DXFont {
  public:
    void OnLostDevice();
    void OnResetDevice();
};
