// Compiles against the installed contract headers and calls the module.
#include <fx/EffectDescriptor.h>

#include <cstdio>

int main() {
    fx::EffectDescriptor descriptor{};
    GetEffect(0, &descriptor);
    std::printf("%d %s\n", GetNumberOfEffects(), descriptor.name);
    return GetNumberOfEffects() == 7 ? 0 : 1;
}
