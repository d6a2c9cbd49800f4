#!/usr/bin/env python3
# Measures an audio capture of a run (SDL disk audio driver, 44.1 kHz 16-bit stereo) against the
# sound log of quellar-runshot --sound-log 1: the peak of the whole mix and, per sound, the level
# before and after it starts.
#   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/tmp/feel-audio.raw xvfb-run -a build/tools/run_shot/quellar-runshot \
#     --out /tmp/ready.png --sound-log 1 > /tmp/feel-audio.log
#   python3 tools/sfx/measure_capture.py /tmp/feel-audio.raw /tmp/feel-audio.log
import array, math, sys
raw=open(sys.argv[1],'rb').read()
a=array.array('h'); a.frombytes(raw[:len(raw)//4*4])
rate=44100; n=len(a)//2
peak=max(abs(x) for x in a); full=sum(1 for x in a if abs(x)>=32767)
print("capture %.1f s, peak %.3f (%.2f dBFS), samples at full scale %d" % (n/rate, peak/32768, 20*math.log10(max(peak,1)/32768), full))
env=[]
for k in range(int(n/rate/0.05)):
    s=a[int(k*0.05*rate)*2:int((k+1)*0.05*rate)*2]
    env.append(((sum(x*x for x in s)/len(s))**0.5/32768, max(abs(x) for x in s)/32768))
# align the log to the audio: the music start is the first block above 0.02 rms
events=[l.split() for l in open(sys.argv[2]) if l.startswith('sound ')]
first=next(k for k,(r,p) in enumerate(env) if r>0.02)*0.05
off=first-float(events[0][1])
print("log-to-audio offset %.2f s" % off)
for _,t,g,asset in events:
    t=float(t)+off; k=int(t/0.05)
    if k>=len(env): continue  # logged after the capture ended
    before=min(r for r,p in env[max(0,k-8):k-1] or [(1e-6,0)])
    after=max(r for r,p in env[k:k+8])
    pk=max(p for r,p in env[k:k+8])
    print("%6.2f s  %-20s  background rms %.3f -> %.3f  (%+5.1f dB)  peak %.2f" % (t, asset.split('/')[-1], before, after, 20*math.log10(after/max(before,1e-6)), pk))
# Per clip: the mix's peak over the 0.4 s after each start (a burst of one pickup shows here).
print("per clip: starts, peak of the mix in the 0.4 s after a start (median, max), starts above 0.5")
peaks={}
for _,t,g,asset in events:
    k=int((float(t)+off)/0.05)
    if k<len(env): peaks.setdefault(asset.split('/')[-1],[]).append(max(p for r,p in env[k:k+8]))
for name,ps in sorted(peaks.items()):
    ps.sort()
    print("  %-20s %3d  %.2f  %.2f  %d" % (name, len(ps), ps[len(ps)//2], ps[-1], sum(1 for p in ps if p>0.5)))
