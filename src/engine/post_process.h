// Full-screen post-processing.
#pragma once

class DXPostProcess {
  public:
    virtual ~DXPostProcess() = default;
    void OnLostDevice();
    void OnResetDevice();
};
