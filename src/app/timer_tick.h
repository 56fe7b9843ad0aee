// The timer-tick hook: the routine the PC's timer tick runs, which counts tickCount up once per
// tick (the radio link's time-outs count in it). Start-up installs it, and so does each process of
// a verb's radio work, without the rest of the interactive start-up.
#pragma once

void installTimerTick();  // tickCount counts the timer ticks from now on
void removeTimerTick();   // no more
