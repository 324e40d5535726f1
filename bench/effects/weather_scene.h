#pragma once

// The heaviest weather of a level on a 1024 x 768 frame: a rain whose pool
// is kept full (500 streaks), splashing in four wide rain-drop areas, the
// darkened screen, and a snow of about 500 flakes from the particle
// emitter, the way the snow effect makes them. Updated once per 25 ms step
// and drawn through the engine's drawing layer.

#include <memory>

class cWeatherScene;

struct sWeatherBench {
    sWeatherBench();
    ~sWeatherBench();
    sWeatherBench(const sWeatherBench &) = delete;
    sWeatherBench &operator=(const sWeatherBench &) = delete;

    // Makes the pictures and fills the pools; false without a drawing device.
    bool Init();
    void Update();
    void Draw();
    int Alive() const;

private:
    std::unique_ptr<cWeatherScene> m_scene;
};
