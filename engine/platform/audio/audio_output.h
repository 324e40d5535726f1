#pragma once

// Where the mixed sound goes: a real audio device (the SDL2 back end) or the
// headless sink that mixes on the virtual clock. The back end chosen at start
// sets the output; the sound layer opens it on its mixer when sound starts
// and closes it before it destroys the mixer.

class CSoundMixer;

class CAudioOutput {
public:
    virtual ~CAudioOutput() = default;

    // Starts pulling frames from the mixer. False when the output cannot run
    // (then nothing pulls and sound stays off). Opening an open output closes
    // it first.
    virtual bool Open(CSoundMixer *mixer) = 0;
    // Stops pulling; the mixer is not touched after it returns. Safe when
    // closed.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// The process's output, null when there is none (sound stays off). Not owned.
void audioSetOutput(CAudioOutput *output);
CAudioOutput *audioGetOutput();
