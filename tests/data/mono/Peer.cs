// The file-format peer: .NET's BinaryFormatter (Mono) on the other side of
// the slime file codec.
//
//   peer write DIR        writes each scenario as DIR/NAME.sdata and the values
//                         a reader must find in it as DIR/NAME.expected
//   peer read FILE        deserializes FILE and prints its values
//   peer bench FILE N     times N deserializations (and serializations) of FILE
//
// Values print in a canonical line form that the C++ tests produce too: one
// "path=value" line per member, floats as their bit patterns, strings as
// Base64 of their UTF-8 bytes, byte arrays as length and FNV-1a hash.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;
using SlimeToy.Engine;

static class Canon {
  public static string Of(object root) {
    var sb = new StringBuilder();
    Value(sb, "", root, root.GetType());
    return sb.ToString();
  }

  static IEnumerable<FieldInfo> Fields(Type t) {
    foreach (MemberInfo m in FormatterServices.GetSerializableMembers(t)) yield return (FieldInfo)m;
  }

  static string Join(string path, string name) { return path.Length == 0 ? name : path + "." + name; }

  static void Value(StringBuilder sb, string path, object v, Type t) {
    if (t == typeof(float)) {
      uint bits = BitConverter.ToUInt32(BitConverter.GetBytes((float)v), 0);
      sb.Append(path).Append("=f:").Append(bits.ToString("x8")).Append('\n');
    } else if (t == typeof(bool)) {
      sb.Append(path).Append("=b:").Append((bool)v ? "1" : "0").Append('\n');
    } else if (t == typeof(int)) {
      sb.Append(path).Append("=i:").Append(((int)v).ToString()).Append('\n');
    } else if (t.IsEnum) {
      sb.Append(path).Append("=i:").Append(Convert.ToInt32(v).ToString()).Append('\n');
    } else if (t.IsValueType) {
      foreach (FieldInfo f in Fields(t)) Value(sb, Join(path, f.Name), f.GetValue(v), f.FieldType);
    } else if (v == null) {
      sb.Append(path).Append("=null\n");
    } else if (t == typeof(string)) {
      sb.Append(path).Append("=s:").Append(Convert.ToBase64String(Encoding.UTF8.GetBytes((string)v))).Append('\n');
    } else if (t == typeof(byte[])) {
      byte[] b = (byte[])v;
      sb.Append(path).Append("=bytes:").Append(b.Length).Append(':').Append(Fnv(b).ToString("x16")).Append('\n');
    } else if (t.IsArray) {
      Array a = (Array)v;
      sb.Append(path).Append("=arr:").Append(a.Length).Append('\n');
      for (int i = 0; i < a.Length; ++i) Value(sb, path + "[" + i + "]", a.GetValue(i), t.GetElementType());
    } else if (t.IsGenericType && t.GetGenericTypeDefinition() == typeof(List<>)) {
      var list = (System.Collections.IList)v;
      sb.Append(path).Append("=list:").Append(list.Count).Append('\n');
      for (int i = 0; i < list.Count; ++i) Value(sb, path + "[" + i + "]", list[i], t.GetGenericArguments()[0]);
    } else {
      if (path.Length > 0) sb.Append(path).Append("=rec\n");
      foreach (FieldInfo f in Fields(t)) Value(sb, Join(path, f.Name), f.GetValue(v), f.FieldType);
    }
  }

  public static ulong Fnv(byte[] bytes) {
    ulong h = 0xcbf29ce484222325UL;
    foreach (byte b in bytes) { h ^= b; h *= 0x100000001b3UL; }
    return h;
  }
}

// Writes an object's fields as the class declares them, less some, plus extra
// members: the stream of an older or newer version of the class.
class ReshapeSurrogate : ISerializationSurrogate {
  readonly HashSet<string> omit;
  readonly List<KeyValuePair<string, object>> before, after;
  public ReshapeSurrogate(string[] omit, List<KeyValuePair<string, object>> before, List<KeyValuePair<string, object>> after) {
    this.omit = new HashSet<string>(omit);
    this.before = before;
    this.after = after;
  }
  public void GetObjectData(object o, SerializationInfo info, StreamingContext context) {
    foreach (var kv in before) info.AddValue(kv.Key, kv.Value, kv.Value == null ? typeof(object) : kv.Value.GetType());
    foreach (MemberInfo m in FormatterServices.GetSerializableMembers(o.GetType())) {
      var f = (FieldInfo)m;
      if (!omit.Contains(f.Name)) info.AddValue(f.Name, f.GetValue(o), f.FieldType);
    }
    foreach (var kv in after) info.AddValue(kv.Key, kv.Value, kv.Value == null ? typeof(object) : kv.Value.GetType());
  }
  public object SetObjectData(object o, SerializationInfo info, StreamingContext context, ISurrogateSelector selector) {
    throw new NotSupportedException("write-only surrogate");
  }
}

// Records the classes under other library names and the light kind under another type name.
class ForeignNames : SerializationBinder {
  public const string Library = "Vendor.Slimes, Version=9.9.9.9, Culture=neutral, PublicKeyToken=0123456789abcdef";
  public override Type BindToType(string assemblyName, string typeName) { return null; }
  public override void BindToName(Type t, out string assemblyName, out string typeName) {
    assemblyName = null;
    typeName = null;
    if (t == typeof(LightKind)) {
      assemblyName = "Vendor.Graphics, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null";
      typeName = "Vendor.Graphics.LightType";
    } else if (t == typeof(List<ChildElementData>)) {
      typeName = "System.Collections.Generic.List`1[[ChildElementData, " + Library + "]]";
    } else if (t.Assembly == typeof(MainData).Assembly) {
      assemblyName = Library;
    }
  }
}

static class Scenarios {
  static SerializableColor Col(float r, float g, float b, float a) {
    var c = new SerializableColor(); c.r = r; c.g = g; c.b = b; c.a = a; return c;
  }
  static SerializableVector3 Vec(float x, float y, float z) {
    var v = new SerializableVector3(); v.x = x; v.y = y; v.z = z; return v;
  }
  static SerializableQuaternion Quat(float x, float y, float z, float w) {
    var q = new SerializableQuaternion(); q.x = x; q.y = y; q.z = z; q.w = w; return q;
  }

  static MaterialData Material(string name, string mainTx, float tint) {
    var m = new MaterialData();
    m.name = name;
    m.color = Col(tint, 0.8f, 0.95f, 1f);
    m.mainTx = mainTx;
    m.normalTx = "SlimeNormal";
    m.detailAlbedoTx = "";
    m.metallicTx = "";
    m.smoothness = 0.82f;
    m.smoothnessMetallic = 0.5f;
    m.metallic = 0.1f;
    m.normalScale = 0.35f;
    m.txOffset = Vec(0.25f, 0.5f, 0);
    m.txScale = Vec(1, 1, 0);
    m.isEmission = tint > 0.5f;
    m.emissionColor = Col(0.1f, 0.2f, 0.3f, 1f);
    return m;
  }

  static ChildElementData Deco(string name, int count, MaterialData[] mats) {
    var c = new ChildElementData();
    c.decoName = name;
    c.childObject = "ChildObject";
    c.childMaterials = mats;
    c.childCount = count;
    c.allowChild3dRotation = true;
    c.allowChildStretch = count % 2 == 0;
    c.childScale = 1.25f;
    c.childHeight = 0.015f;
    return c;
  }

  public static MainData Typical() {
    var d = new MainData();
    d.ambientLightColor = Col(0.32f, 0.3f, 0.36f, 1);
    d.specialEffect = SpecialEffect.LightRotate;
    d.overrideTextureHue = true;
    d.textureOverrideColor = Col(0.9f, 0.4f, 0.6f, 1);
    d.applyInitialForces = true;
    d.refractionLevel = 0.12f;
    d.velocityDecay = 0.955f;
    d.stretchFactor = 1.6f;
    d.tightnessFactor = 0.42f;
    d.physicsSpeed = 1.1f;
    d.materialStickiness = 0.3f;
    d.pokeEffect = 0.7f;
    d.relativeMovementConstraint = 0.05f;
    d.fingerPressStrength = 2.5f;
    d.isFixedDuringSwipe = true;
    d.flipProtectionLevel = FlipProtectionLevel.Med;
    d.fingerRadius = 1.3f;
    d.fingerStrength = 0.9f;
    d.isStickyBubble = true;
    d.bubbleFrequency = 0.04f;
    d.movementSoundDecayDuration = 0.8f;
    d.lightData = new LightData();
    d.lightData.isActive = true;
    d.lightData.lightType = LightKind.Directional;
    d.lightData.lightIntensity = 1.15f;
    d.lightData.lightColor = Col(1, 0.96f, 0.9f, 1);
    d.lightData.lightLocalPos = Vec(0.5f, 3, -4);
    d.lightData.lightLocalRotation = Quat(0.0868f, -0.0694f, 0.006f, 0.9938f);
    d.slimeMat1 = Material("SlimeStandard", "Slime_07", 0.85f);
    d.slimeMat2 = Material("SlimeGloss", "", 0.2f);
    d.decoData = new List<ChildElementData>();
    d.decoData.Add(Deco("Stars", 120, new[] { Material("DecoStar", "Star", 0.6f), Material("DecoStar2", "Star", 0.3f) }));
    d.decoData.Add(Deco("Glitter", 400, new[] { Material("DecoGlitter", "Glitter", 0.9f) }));
    return d;
  }

  // The same string object in many members: written once, referred to after.
  public static MainData SharedStrings() {
    var d = Typical();
    string shared = new string(new[] { 'S', 'h', 'a', 'r', 'e', 'd' }) + "Name";
    d.childObject = shared;
    d.slimeMat1.name = shared;
    d.slimeMat1.mainTx = shared;
    d.slimeMat2.normalTx = shared;
    d.decoData[0].decoName = shared;
    d.decoData[1].childObject = shared;
    d.decoData[1].childMaterials[0].metallicTx = shared;
    return d;
  }

  public static MainData LongStrings() {
    var d = Typical();
    d.slimeMat1.name = new string('a', 127);
    d.slimeMat1.mainTx = new string('b', 128);
    d.slimeMat1.normalTx = new string('c', 16384);
    d.slimeMat2.name = new string('d', 70000);
    d.slimeMat2.mainTx = "Schleim – ÄÖÜ äöü ß";
    d.decoData[0].decoName = "スライムの星";
    d.decoData[1].decoName = "Glitter 🎉🦄 e\u0301";
    d.childObject = "";
    return d;
  }

  public static MainData ManyNulls() {
    var d = Typical();
    d.lightData = null;
    d.slimeMat2 = null;
    d.slimeMat1.mainTx = null;
    d.slimeMat1.normalTx = null;
    var mats = new MaterialData[1 + 1 + 2 + 1 + 255 + 1 + 256 + 1 + 1000];
    int i = 0;
    mats[i++] = Material("A", "a", 0.1f);
    i += 1;  // one null
    mats[i++] = Material("B", "b", 0.2f);
    i += 2;
    mats[i++] = Material("C", "c", 0.3f);
    i += 255;
    mats[i++] = Material("D", "d", 0.4f);
    i += 256;
    mats[i++] = Material("E", "e", 0.5f);
    // 1000 trailing nulls
    d.decoData[0].childMaterials = mats;
    d.decoData[1].childMaterials = null;
    d.decoData.Add(null);
    d.decoData.Add(Deco("Last", 3, new MaterialData[] { null, null, null }));
    return d;
  }

  public static MainData SpareCapacity() {
    var d = Typical();
    var list = new List<ChildElementData>(4);
    list.Add(d.decoData[1]);
    d.decoData = list;
    return d;
  }

  public static MainData OddValues() {
    var d = Typical();
    d.specialEffect = (SpecialEffect)7;
    d.flipProtectionLevel = (FlipProtectionLevel)(-33);
    d.lightData.lightType = (LightKind)99;
    d.lightType = (LightKind)int.MinValue;
    d.textureHue = float.NaN;
    d.refractionLevel = float.PositiveInfinity;
    d.velocityDecay = float.NegativeInfinity;
    d.stretchFactor = -0.0f;
    d.tightnessFactor = float.Epsilon;
    d.physicsSpeed = float.MaxValue;
    d.pokeEffect = -float.MaxValue;
    d.lightIntensity = 1.17549435e-38f;
    d.childCount = int.MinValue;
    d.decoData[0].childCount = int.MaxValue;
    d.slimeMat1.userTexturePng = new byte[0];
    d.slimeMat2.name = "";
    d.childMaterials = new MaterialData[0];
    d.decoData[1].childMaterials = new MaterialData[0];
    return d;
  }

  public static MainData BigTexture() {
    var d = Typical();
    d.slimeMat1.mainTx = "__user";
    var png = new byte[300 * 1024];
    uint x = 12345;
    for (int i = 0; i < png.Length; ++i) { x = x * 1103515245u + 12345u; png[i] = (byte)(x >> 16); }
    new byte[] { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A }.CopyTo(png, 0);
    d.slimeMat1.userTexturePng = png;
    return d;
  }

  static void Write(string dir, string name, object graph, string expected, BinaryFormatter f) {
    using (var s = File.Create(Path.Combine(dir, name + ".sdata"))) f.Serialize(s, graph);
    File.WriteAllText(Path.Combine(dir, name + ".expected"), expected);
  }

  static void Write(string dir, string name, MainData d) { Write(dir, name, d, Canon.Of(d), new BinaryFormatter()); }

  static List<KeyValuePair<string, object>> Members(params object[] pairs) {
    var l = new List<KeyValuePair<string, object>>();
    for (int i = 0; i < pairs.Length; i += 2) l.Add(new KeyValuePair<string, object>((string)pairs[i], pairs[i + 1]));
    return l;
  }

  public static void WriteAll(string dir) {
    Directory.CreateDirectory(dir);
    Write(dir, "typical", Typical());
    Write(dir, "shared_strings", SharedStrings());
    Write(dir, "long_strings", LongStrings());
    Write(dir, "many_nulls", ManyNulls());
    Write(dir, "spare_capacity", SpareCapacity());
    Write(dir, "odd_values", OddValues());
    Write(dir, "big_texture", BigTexture());

    var typeless = new BinaryFormatter();
    typeless.TypeFormat = FormatterTypeStyle.TypesWhenNeeded;
    Write(dir, "typeless", ManyNulls(), Canon.Of(ManyNulls()), typeless);

    var foreign = new BinaryFormatter();
    foreign.Binder = new ForeignNames();
    Write(dir, "other_library", Typical(), Canon.Of(Typical()), foreign);

    // An older writer: MainData without fingerRadius, movementSoundDecayDuration
    // and decoData, MaterialData without userTexturePng.
    {
      var d = BigTexture();
      var sel = new SurrogateSelector();
      var ctx = new StreamingContext(StreamingContextStates.All);
      var none = Members();
      sel.AddSurrogate(typeof(MainData), ctx,
                       new ReshapeSurrogate(new[] { "fingerRadius", "movementSoundDecayDuration", "decoData" }, none, none));
      sel.AddSurrogate(typeof(MaterialData), ctx, new ReshapeSurrogate(new[] { "userTexturePng" }, none, none));
      var f = new BinaryFormatter();
      f.SurrogateSelector = sel;
      var expected = BigTexture();
      expected.fingerRadius = 0;
      expected.movementSoundDecayDuration = 0;
      expected.decoData = null;
      expected.slimeMat1.userTexturePng = null;
      Write(dir, "missing_member", d, Canon.Of(expected), f);
    }

    // A newer writer: extra members of every kind, before and after the known ones.
    {
      var d = Typical();
      var sel = new SurrogateSelector();
      var ctx = new StreamingContext(StreamingContextStates.All);
      var dict = new Dictionary<string, int>();
      dict["one"] = 1;
      dict["two"] = 2;
      var extraLight = new LightData();
      extraLight.lightIntensity = 9;
      var before = Members("glow", 2.5, "serial", 1234567890123L, "price", 19.99m, "letter", 'é',
                           "when", new DateTime(2024, 5, 6, 7, 8, 9, DateTimeKind.Utc), "span", TimeSpan.FromMinutes(3),
                           "boxed", (object)42, "nothing", null);
      var after = Members("tags", new[] { "a", null, "b" }, "numbers", new[] { 1, 2, 3 }, "grid", new int[2, 3],
                          "jagged", new[] { new byte[] { 1 }, null, new byte[] { 2, 3 } }, "table", dict,
                          "light", extraLight, "tint", Col(1, 2, 3, 4), "shadows", new[] { 1.5, 2.5 },
                          "objects", new object[] { 1, "x", null, null, Col(0, 0, 0, 1) });
      sel.AddSurrogate(typeof(MaterialData), ctx, new ReshapeSurrogate(new string[0], before, after));
      sel.AddSurrogate(typeof(LightData), ctx, new ReshapeSurrogate(new string[0], Members("beam", 3f), Members()));
      var f = new BinaryFormatter();
      f.SurrogateSelector = sel;
      Write(dir, "extra_member", d, Canon.Of(Typical()), f);
    }
  }
}

static class Peer {
  static int Main(string[] args) {
    try {
      if (args.Length == 2 && args[0] == "write") {
        Scenarios.WriteAll(args[1]);
        return 0;
      }
      if (args.Length == 2 && args[0] == "read") {
        object o;
        using (var s = File.OpenRead(args[1])) o = new BinaryFormatter().Deserialize(s);
        if (!(o is MainData)) throw new InvalidDataException("root is " + o.GetType());
        Console.Out.Write(Canon.Of(o));
        return 0;
      }
      if (args.Length == 3 && args[0] == "bench") {
        Bench(args[1], int.Parse(args[2]));
        return 0;
      }
      Console.Error.WriteLine("usage: peer write DIR | read FILE | bench FILE N");
      return 2;
    } catch (Exception e) {
      Console.Error.WriteLine("peer: " + e);
      return 1;
    }
  }

  // Best of five rounds of n operations, in nanoseconds per operation.
  static void Bench(string file, int n) {
    byte[] bytes = File.ReadAllBytes(file);
    var f = new BinaryFormatter();
    object graph = null;
    for (int i = 0; i < Math.Max(1, n / 10); ++i) graph = f.Deserialize(new MemoryStream(bytes, false));
    double best = double.MaxValue;
    for (int round = 0; round < 5; ++round) {
      var sw = Stopwatch.StartNew();
      for (int i = 0; i < n; ++i) graph = f.Deserialize(new MemoryStream(bytes, false));
      sw.Stop();
      best = Math.Min(best, sw.Elapsed.TotalMilliseconds * 1e6 / n);
    }
    Console.Out.WriteLine("deserialize_ns " + best.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
    var output = new MemoryStream();
    for (int i = 0; i < Math.Max(1, n / 10); ++i) { output.SetLength(0); f.Serialize(output, graph); }
    best = double.MaxValue;
    for (int round = 0; round < 5; ++round) {
      var sw = Stopwatch.StartNew();
      for (int i = 0; i < n; ++i) { output.SetLength(0); f.Serialize(output, graph); }
      sw.Stop();
      best = Math.Min(best, sw.Elapsed.TotalMilliseconds * 1e6 / n);
    }
    Console.Out.WriteLine("serialize_ns " + best.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
  }
}
