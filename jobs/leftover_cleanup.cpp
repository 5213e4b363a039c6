/*
 * Removes what stopped runs left behind and lists it in one message captioned with the program's
 * name.
 */
#include "jobs/leftover_cleanup.h"

#include "image/output_file.h"
#include "image/temp_image.h"

void ClearLeftoverWork(CJobContext& context, const std::string& target)
{
    std::vector<std::string> removed = RemoveLeftoverJobDirectories();
    if (!target.empty()) {
        const std::vector<std::string> beside = RemoveLeftoversBeside(target);
        removed.insert(removed.end(), beside.begin(), beside.end());
    }
    if (removed.empty())
        return;
    std::string text = "Removed what a run that was stopped left behind:";
    for (std::size_t i = 0; i < removed.size(); ++i)
        text += (i == 0 ? " " : ", ") + removed[i];
    context.ShowMessage(text + ".", context.m_strAppName);
}
