// Full-screen post-processing. A stand-in description: the client runs these techniques as
// built-in routines and does not read this text; the file has to exist.
//
// float Time = 1.0;            set every drawn frame
// float DeadIntensity = 0.1;   0..1, grows while the player lies dead
// float4 Color = {1,1,1,1};    multiplier of ControlColor
//
// technique Dead          one pass: the picture on sampler 0 turned toward its grey by DeadIntensity
// technique Poison        one pass: half way toward a green-tinted grey
// technique ControlColor  one pass: every channel times Color
