// The slime description records as .NET classes (library "SlimeToy.Records"),
// members in the order the files carry them. Used by the interop peer only.
using System;
using System.Collections.Generic;
using SlimeToy.Engine;

[assembly: System.Reflection.AssemblyVersion("1.0.0.0")]

[Serializable] public struct SerializableColor { public float r, g, b, a; }
[Serializable] public struct SerializableVector3 { public float x, y, z; }
[Serializable] public struct SerializableQuaternion { public float x, y, z, w; }

[Serializable] public enum SpecialEffect { None = 0, LightRotate = 1 }
[Serializable] public enum FlipProtectionLevel { None = 0, Low = 50, Med = 75, High = 100 }

[Serializable]
public class LightData {
  public bool isActive;
  public LightKind lightType;
  public float lightIntensity;
  public SerializableColor lightColor;
  public SerializableVector3 lightLocalPos;
  public SerializableQuaternion lightLocalRotation;
}

[Serializable]
public class MaterialData {
  public string name;
  public SerializableColor color;
  public string mainTx;
  public string normalTx;
  public string detailAlbedoTx;
  public string metallicTx;
  public float smoothness;
  public float smoothnessMetallic;
  public float metallic;
  public float normalScale;
  public SerializableVector3 txOffset;
  public SerializableVector3 txScale;
  public bool isEmission;
  public SerializableColor emissionColor;
  public byte[] userTexturePng;
}

[Serializable]
public class ChildElementData {
  public string decoName;
  public string childObject;
  public MaterialData[] childMaterials;
  public int childCount;
  public bool allowChild3dRotation;
  public bool allowChildStretch;
  public float childScale;
  public float childHeight;
}

[Serializable]
public class MainData {
  public SerializableColor ambientLightColor;
  public SpecialEffect specialEffect;
  public bool overrideTextureHue;
  public float textureHue;
  public SerializableColor textureOverrideColor;
  public bool applyInitialForces;
  public float refractionLevel;
  public float velocityDecay;
  public float stretchFactor;
  public float tightnessFactor;
  public float physicsSpeed;
  public float materialStickiness;
  public float pokeEffect;
  public float relativeMovementConstraint;
  public float fingerPressStrength;
  public bool isFixedDuringSwipe;
  public FlipProtectionLevel flipProtectionLevel;
  public float fingerRadius;
  public float fingerStrength;
  public bool isStickyBubble;
  public float bubbleFrequency;
  public float movementSoundDecayDuration;
  public LightData lightData;
  public bool hasLightData;
  public LightKind lightType;
  public float lightIntensity;
  public SerializableColor lightColor;
  public SerializableVector3 lightLocalPos;
  public SerializableQuaternion lightLocalRotation;
  public string childObject;
  public MaterialData[] childMaterials;
  public int childCount;
  public bool allowChild3dRotation;
  public bool allowChildStretch;
  public float childScale;
  public float childHeight;
  public MaterialData slimeMat1;
  public MaterialData slimeMat2;
  public List<ChildElementData> decoData;
}
