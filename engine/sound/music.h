#pragma once

// The music player: one piece of music at a time, asked for by name (a
// section of "data/snd/music.ini" or a file), switched with a cross-fade when
// asked: the current music fades out and the new one starts when the
// fade-out ends, fading in over its first seconds.

// Request flags.
enum : int {
    kSndMusicCrossFade = 1 << 0,
    kSndMusicFadeOut = 1 << 3, // sndStopMusic
};

// With a name: switches to that music (see above); returns 1 when the name
// gave music, 0 otherwise. With an empty name: 1 when music plays; otherwise
// restarts the current music with its own flags and loop when there is one
// (its result), else 0.
int sndPlayMusic(const char *name, int flags, int loop);
// Clears the queue; with kSndMusicFadeOut and music playing, fades it out and
// then stops and forgets it; otherwise stops and forgets it at once.
void sndStopMusic(int flags);
void sndStopMusicNow();
int sndIsMusicPlaying();
