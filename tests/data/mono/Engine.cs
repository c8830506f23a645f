// The engine's light-kind enumeration as slime files name it
// (library "SlimeToy.Engine", type "SlimeToy.Engine.LightKind").
[assembly: System.Reflection.AssemblyVersion("1.0.0.0")]

namespace SlimeToy.Engine {
  public enum LightKind { Spot = 0, Directional = 1, Point = 2, Area = 3, Disc = 4 }
}
